/*
 * Builds the table of performance targets and judges it against measured figures. Each target
 * pairs a label and a limit with a function that reads the figures only when ReportTargets calls
 * it, so the list can be built before anything is known to have been measured. Ratios and growth
 * exponents both draw their counts through InstructionsOf, which throws Unmeasured for an unusable
 * count. ReportTargets catches that row by row, so a gap in the figures costs one row and the rest
 * are still judged.
 */
#include "Targets.hpp"

#include "Sizes.hpp"

#include <cmath>
#include <iomanip>
#include <sstream>

namespace Benchmarks {

namespace {

constexpr double CallerLimit = 1.05; // the add-on against its minimal caller
// Over the store's sizes, 1,000 to 4,194,304 layers, an exponent of 1.05 lets the cost of one
// layer grow about 1.5 times (4194 to the power 0.05).
constexpr double GrowthLimit = 1.05; // the exponent of the add-on's growth
// A refresh sorts the catalogue by comparisons, so its work grows as n log n, an exponent of about 1.14 over
// 100 to 32,767 combinations for any caller; the add-on's own part may add at most this much to it.
constexpr double GrowthBeyondCallerLimit = 0.05;

std::string Fixed(double value, int decimals) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(decimals) << value;
    return text.str();
}

// Three significant digits and a unit: "12.3 µs", "4.56 ms", "1.23 s".
std::string Duration(double seconds) {
    const char* unit = "s";
    double value = seconds;
    // Steps down a unit until the value reaches 1: 0.00456 s becomes 4.56 and stops at "ms".
    // Anything shorter than a nanosecond, zero included, stays in "ns".
    for (const char* smaller : {"ms", "µs", "ns"}) {
        if (std::abs(value) >= 1.0)
            break;
        value *= 1000.0;
        unit = smaller;
    }
    const int decimals = value >= 100.0 ? 0 : value >= 10.0 ? 1 : 2;
    return Fixed(value, decimals) + " " + unit;
}

// Three significant digits and a multiple: "812", "12.3 k", "4.56 M", "1.23 G".
std::string Count(double count) {
    const char* multiple = "";
    double value = count;
    for (const char* larger : {" k", " M", " G"}) {
        if (std::abs(value) < 1000.0)
            break;
        value /= 1000.0;
        multiple = larger;
    }
    // An unscaled count is printed whole, so 85.6 instructions an item read "86", while 12,345
    // becomes 12.345 and prints as "12.3 k".
    const int decimals = *multiple == '\0' || value >= 100.0 ? 0 : value >= 10.0 ? 1 : 2;
    return Fixed(value, decimals) + multiple;
}

// "1,000,000".
std::string Grouped(UInt64 number) {
    std::string digits = std::to_string(number);
    // Works from the right so that the positions still to come do not shift: "1000000" gets a
    // comma at 4, then at 1. The index is signed because it starts at zero or below for three
    // digits or fewer, which ends the loop at once.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

// The instructions a run of `name` took; a count of nothing is a measurement that went wrong (a counted
// function that callgrind was not told of, or that the work never reached).
double InstructionsOf(const Figures& f, const std::string& name) {
    const std::optional<double> count = f.Instructions(name);
    if (!count)
        throw Unmeasured(name + " was not counted", false);
    if (*count <= 0.0)
        throw Unmeasured(name + " counted no instruction", true);
    return *count;
}

// InstructionsOf lets only positive counts through, so the division is always defined. Counts of
// 1,040,000 and 1,000,000 give 1.04 with the basis "1.04 M / 1.00 M instr.".
Judged InstructionRatio(const Figures& f, const std::string& over, const std::string& under) {
    const double a = InstructionsOf(f, over);
    const double b = InstructionsOf(f, under);
    return Judged{a / b, Count(a) + " / " + Count(b) + " instr."};
}

// The growth of `caller` over `sizes`, and its instructions an item at the smallest and the largest size.
Judged Growth(const Figures& f, const std::vector<UInt32>& sizes,
              const std::function<std::string(UInt32)>& nameAt) {
    std::vector<double> x;
    std::vector<double> y;
    // One size without a usable count throws out of the whole fit; an exponent is never taken over
    // the sizes that remain. The basis below relies on `sizes` being in ascending order and not
    // empty.
    for (const UInt32 size : sizes) {
        x.push_back(size);
        y.push_back(InstructionsOf(f, nameAt(size)));
    }
    return Judged{GrowthExponent(x, y),
                  Count(y.front() / x.front()) + " → " + Count(y.back() / x.back()) + " instr. an item"};
}

std::string Range(const std::vector<UInt32>& sizes) {
    return Grouped(sizes.front()) + " to " + Grouped(sizes.back());
}

std::string ChangeText(RefreshChange change) {
    return change == RefreshChange::Rebuilt ? "refresh, list rebuilt" : "refresh, nothing changed";
}

std::string NamesText(RefreshNames names) {
    return names == RefreshNames::Latin ? "Latin names" : "names in other scripts";
}

// The names looked up here come from the same helpers that the store and refresh benchmarks
// register under, so both sides must change together. A judged size also has to be among the
// measured ones, or its row has no count to read.
void AddCallerTargets(std::vector<Target>& targets) {
    using Bound = Target::Bound;
    for (const UInt32 layers : JudgedLayers)
        targets.push_back({"store / minimal store, " + Grouped(layers) + " layers", Bound::AtMost,
                           CallerLimit, [layers](const Figures& f) {
                               // The judges run after these loops have ended, so each captures its
                               // loop variables by value.
                               return InstructionRatio(f, SizedName("Store", layers),
                                                       SizedName("MinimalStore", layers));
                           }});
    for (const UInt32 layers : JudgedLayers)
        targets.push_back({"create / minimal create, " + Grouped(layers) + " layers", Bound::AtMost,
                           CallerLimit, [layers](const Figures& f) {
                               return InstructionRatio(f, SizedName("Create", layers),
                                                       SizedName("MinimalCreate", layers));
                           }});
    for (const RefreshChange change : {RefreshChange::Rebuilt, RefreshChange::Unchanged})
        for (const RefreshNames names : {RefreshNames::Latin, RefreshNames::Other})
            for (const UInt32 combinations : JudgedCombinations)
                targets.push_back({ChangeText(change) + " / minimal, " + Grouped(combinations) +
                                       " combinations, " + NamesText(names),
                                   Bound::AtMost, CallerLimit, [=](const Figures& f) {
                                       return InstructionRatio(
                                           f, RefreshName("Refresh", change, names, combinations),
                                           RefreshName("MinimalRefresh", change, names, combinations));
                                   }});
}

// The add-on's growth is a target; its minimal caller's is shown beside it, for what the work itself costs.
void AddGrowthTargets(std::vector<Target>& targets) {
    using Bound = Target::Bound;
    for (const char* caller : {"Store", "MinimalStore"}) {
        // The comparison goes through std::string because == on two char pointers would compare
        // addresses, not text.
        const bool addOn = std::string(caller) == "Store";
        targets.push_back({std::string(addOn ? "growth of a store" : "  its minimal caller's") + ", " +
                               Range(StoreLayers) + " layers",
                           addOn ? Bound::AtMost : Bound::None, GrowthLimit, [caller](const Figures& f) {
                               // The minimal caller's row passes GrowthLimit too, but with
                               // Bound::None the limit is neither printed nor judged.
                               return Growth(f, StoreLayers,
                                             [caller](UInt32 n) { return SizedName(caller, n); });
                           }});
    }
    for (const RefreshChange change : {RefreshChange::Rebuilt, RefreshChange::Unchanged})
        for (const RefreshNames names : {RefreshNames::Latin, RefreshNames::Other}) {
            // Captures the change and the names by value and is itself copied into the judge
            // below, which outlives this iteration.
            const auto growthOf = [=](const Figures& f, const char* caller) {
                return Growth(f, RefreshCombinations,
                              [=](UInt32 n) { return RefreshName(caller, change, names, n); });
            };
            targets.push_back({"growth of a " + ChangeText(change) + " over its minimal caller's, " +
                                   Range(RefreshCombinations) + ", " + NamesText(names),
                               Bound::AtMost, GrowthBeyondCallerLimit, [=](const Figures& f) {
                                   const Judged addOn = growthOf(f, "Refresh");
                                   const Judged minimal = growthOf(f, "MinimalRefresh");
                                   // Subtracting the exponents removes the n log n growth that
                                   // both callers share: 1.16 against 1.14 leaves 0.02, within the
                                   // limit of 0.05. That limit lets the ratio between the two
                                   // callers grow by about a third from 100 to 32,767
                                   // combinations.
                                   return Judged{addOn.value - minimal.value,
                                                 "exponents " + Fixed(addOn.value, 3) + " and " +
                                                     Fixed(minimal.value, 3) + "; " + addOn.basis};
                               }});
        }
}

// Figures of the timed run, shown for what they tell.
void AddInformation(std::vector<Target>& targets) {
    for (const UInt32 layers : JudgedLayers) {
        const std::string name = SizedName("Store", layers);
        targets.push_back({"add-on's peak memory in a store, B a layer, " + Grouped(layers) + " layers",
                           Target::Bound::None, 0.0, [name](const Figures& f) {
                               // The counter is already divided by the number of layers when the
                               // store benchmark reports it.
                               const double perLayer = f.Counter(name, "peak_B_per_layer");
                               return Judged{perLayer, "through GS::MemoryManager"};
                           }});
    }
    targets.push_back(
        {"loading a project file of 100,000 layers, seconds", Target::Bound::None, 0.0, [](const Figures& f) {
             const double seconds = f.CpuSeconds("LoadProjectFile/100000");
             return Judged{seconds, Duration(seconds) + " CPU"};
         }});
}

// A session in bounded memory holds no more at its end than halfway.
void AddSessionTarget(std::vector<Target>& targets) {
    // The limit leaves a tenth for fluctuation: 10 MB held halfway allows 11 MB at the end. Both
    // readings come from the same run.
    targets.push_back(
        {"session of 100,000 steps, held at the end / halfway", Target::Bound::AtMost, 1.1,
         [](const Figures& f) {
             const double end = f.Counter("Session/100000", "held_B_at_end");
             const double halfway = f.Counter("Session/100000", "held_B_halfway");
             return Judged{end / halfway, Fixed(end / 1e6, 2) + " MB / " + Fixed(halfway / 1e6, 2) + " MB"};
         }});
}

std::string LimitText(const Target& target) {
    return target.bound == Target::Bound::AtMost ? "<= " + Fixed(target.limit, 2) : "";
}

// Pads to `width` characters as a terminal shows them (UTF-8: continuation bytes take no column).
std::string Padded(const std::string& text, std::size_t width) {
    std::size_t columns = 0;
    // Counts the bytes that are not of the form 10xxxxxx, one for each code point: "µs" has three
    // bytes but takes two columns.
    for (const char c : text)
        columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    // Text that fills or exceeds its column still gets one space, so that it does not run into the
    // next.
    return columns >= width ? text + " " : text + std::string(width - columns, ' ');
}

constexpr std::size_t LabelWidth = 100;
constexpr std::size_t LimitWidth = 9;
constexpr std::size_t ValueWidth = 7;
constexpr std::size_t BasisWidth = 40;

void PrintRow(std::ostream& out, const std::string& label, const std::string& limit, const std::string& value,
              const std::string& basis, const std::string& result) {
    out << Padded(label, LabelWidth) << Padded(limit, LimitWidth) << Padded(value, ValueWidth)
        << Padded(basis, BasisWidth) << result << "\n";
}

} // namespace

// The least-squares slope of log(count) over log(size). A constant factor cancels out: sizes 1 and
// 10 with counts 5 and 50 give 1, and a count that quadruples whenever the size doubles gives 2.
// Sizes and counts must be positive and paired by position, and at least two sizes must differ, or
// the denominator is zero.
double GrowthExponent(const std::vector<double>& sizes, const std::vector<double>& counts) {
    const auto n = static_cast<double>(sizes.size());
    double sx = 0;
    double sy = 0;
    double sxx = 0;
    double sxy = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const double x = std::log(sizes[i]);
        const double y = std::log(counts[i]);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

// The order here is the order of the printed rows; the figures that are only shown come last.
std::vector<Target> AllTargets() {
    std::vector<Target> targets;
    AddCallerTargets(targets);
    AddGrowthTargets(targets);
    AddSessionTarget(targets);
    AddInformation(targets);
    return targets;
}

// Prints one row for each target and tallies the judged ones, so the four sums add up to the
// number of targets with an upper bound. Exceptions other than Unmeasured pass through to the
// caller.
TargetSummary ReportTargets(const std::vector<Target>& targets, const Figures& figures,
                            const std::string& machine, std::ostream& out) {
    TargetSummary summary;
    out << "\nTargets: the add-on's instructions a run against its minimal caller's on the same host, and "
           "the "
           "exponent of their growth with the size, counted by callgrind; the other rows from the timed "
           "run.\n"
        << "Machine: " << machine << "\n\n";
    PrintRow(out, "target", "limit", "value", "figures", "result");
    for (const Target& target : targets) {
        const bool judged = target.bound == Target::Bound::AtMost;
        try {
            // The judge runs before anything of the row is printed, so a throw leaves no
            // half-written line and the handler prints the row instead.
            const Judged j = target.judge(figures);
            // The unrounded value is compared: 1.0504 prints as "1.050" yet misses a limit of
            // 1.05. A NaN compares false and therefore counts as missed.
            const bool holds = j.value <= target.limit;
            PrintRow(out, target.label, LimitText(target), Fixed(j.value, 3), j.basis,
                     judged ? (holds ? "met" : "MISSED") : "");
            if (judged)
                ++(holds ? summary.met : summary.missed);
        } catch (const Unmeasured& unmeasured) {
            // A row shown only for information reads "not measured" even when the measurement
            // failed, and it enters no sum.
            PrintRow(out, target.label, LimitText(target), "-", unmeasured.what(),
                     judged && unmeasured.Failed() ? "FAILED" : "not measured");
            if (judged)
                ++(unmeasured.Failed() ? summary.failed : summary.unmeasured);
        }
    }
    out << "\n"
        << summary.met << " met, " << summary.missed << " missed, " << summary.failed << " failed, "
        << summary.unmeasured << " not measured\n";
    return summary;
}

} // namespace Benchmarks
