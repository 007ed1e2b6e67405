// The performance targets, each a ratio of two figures of the same run, judged at its end and printed as a
// table: the ratio of CPU times with the two figures it came from, the ratio of instruction counts when the
// run was given them, and "met" or "MISSED". Rows without a limit are shown for what they tell (real
// projects, the bench host's own heap) and judged by nothing.
#pragma once

#include "Figures.hpp"

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Benchmarks {

// What a target is judged by: its value, the figures it came from as the table shows them, and the same
// ratio by instruction counts.
struct Judged {
    double value;
    std::string basis; // "6.12 ms / 5.98 ms"
    std::optional<double> instructions;
};

struct Target {
    enum class Bound { AtMost, None };

    std::string label;
    Bound bound;
    double limit;
    std::function<Judged(const Figures&)> judge; // throws Unmeasured
};

std::vector<Target> AllTargets();

struct TargetSummary {
    int met = 0;
    int missed = 0;
    int unmeasured = 0; // filtered out: not judged
    int failed = 0;     // a benchmark it needs failed
};

// The table: a header naming the machine, then one line per target. What happened to each is counted.
TargetSummary ReportTargets(const std::vector<Target>& targets, const Figures& figures,
                            const std::string& machine, std::ostream& out);

} // namespace Benchmarks
