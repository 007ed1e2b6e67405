// The performance targets, judged at the end of a run and printed as a table: the add-on's instructions
// against those of its minimal caller, the growth of its instructions with the size of the project, and a
// session's memory. Rows without a limit are shown for what they tell (a project file's load time, the
// add-on's peak memory in a store, the minimal callers' own growth) and judged by nothing.
#pragma once

#include "Figures.hpp"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace Benchmarks {

// What a target is judged by: its value and the figures it came from as the table shows them.
struct Judged {
    double value;
    std::string basis; // "1.23 M / 1.20 M instructions"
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

// The exponent k of the power law size^k that fits the counts best (least squares over their logarithms):
// 1 for work that grows in proportion to the size.
double GrowthExponent(const std::vector<double>& sizes, const std::vector<double>& counts);

} // namespace Benchmarks
