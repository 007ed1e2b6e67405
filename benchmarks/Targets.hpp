// The performance targets, each judged from the figures of one run and printed as one line:
//   store 100k / baseline 100k = 1.12 (target <= 1.5) OK
#pragma once

#include "Figures.hpp"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace Benchmarks {

struct Target {
    enum class Bound { AtMost, AtLeast };

    std::string label;
    Bound bound;
    double limit;
    int decimals;                                // of the value as printed
    std::function<double(const Figures&)> value; // throws Unmeasured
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
