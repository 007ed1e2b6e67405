// The performance targets, each judged from the figures of one run and printed as one line with the
// figures it was judged by:
//   store 100k / baseline 100k = 1.02 (6.12 ms / 5.98 ms; target <= 1.5) OK
#pragma once

#include "Figures.hpp"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace Benchmarks {

// What a target is judged by: its value, and the figures it came from as the line shows them.
struct Judged {
    double value;
    std::string basis; // "6.12 ms / 5.98 ms"
};

struct Target {
    enum class Bound { AtMost, AtLeast };

    std::string label;
    Bound bound;
    double limit;
    int decimals;                                // of the value as printed
    std::function<Judged(const Figures&)> judge; // throws Unmeasured
};

// The targets of the layer combination store and of the host's hash table.
std::vector<Target> StoreTargets();

struct TargetSummary {
    int met = 0;
    int missed = 0;
    int unmeasured = 0; // filtered out: not judged
    int failed = 0;     // a benchmark it needs failed
};

// One line per target, then nothing else; what happened to each is counted.
TargetSummary ReportTargets(const std::vector<Target>& targets, const Figures& figures, std::ostream& out);

} // namespace Benchmarks
