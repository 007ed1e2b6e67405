/*
 * Builds the list of limits that the benchmark figures are held to and prints a verdict on each.
 * AllTargets only collects labels, bounds and functions; no ratio is worked out until
 * ReportTargets hands the figures to each target's judge. The judges look figures up by benchmark
 * name, so the strings put together here must match the names the benchmarks are registered under.
 * A judge that throws Unmeasured gets a row saying so, and the remaining targets are still
 * reported.
 */
#include "Targets.hpp"

#include "HeldBytes.hpp"
#include "Sizes.hpp"

#include <cmath>
#include <iomanip>
#include <sstream>

namespace Benchmarks {

namespace {

std::string Fixed(double value, int decimals) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(decimals) << value;
    return text.str();
}

// Three significant digits: "12.3 µs", "4.56 ms", "1.23 s".
std::string Duration(double seconds) {
    const char* unit = "s";
    double value = seconds;
    // Moves to a smaller unit until the value reaches 1: 0.00456 s becomes 4.56 ms and stops
    // there. Nanoseconds are the last unit, however small the value. The absolute value is tested
    // because CreateRatio passes a difference, which can be negative.
    for (const char* smaller : {"ms", "µs", "ns"}) {
        if (std::abs(value) >= 1.0)
            break;
        value *= 1000.0;
        unit = smaller;
    }
    const int decimals = value >= 100.0 ? 0 : value >= 10.0 ? 1 : 2;
    return Fixed(value, decimals) + " " + unit;
}

// "1,000,000".
std::string Grouped(UInt64 number) {
    std::string digits = std::to_string(number);
    // Works from the right, so that an inserted comma does not shift the places still to come:
    // 1000000 becomes 1000,000 and then 1,000,000. Stopping above 0 keeps 100 from gaining a
    // leading comma.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

// `scale` turns a ratio of whole runs into one per item; see PerItemRatio. Without both counts, or
// with a zero below the line, there is no ratio, and the report shows "-" while the time is still
// judged.
std::optional<double> InstructionRatio(const Figures& f, const std::string& over, const std::string& under,
                                       double scale = 1.0) {
    const std::optional<double> a = f.Instructions(over);
    const std::optional<double> b = f.Instructions(under);
    if (!a || !b || *b == 0.0)
        return std::nullopt;
    return *a / *b * scale;
}

// The CPU time of two benchmarks, one over the other.
Judged TimeRatio(const Figures& f, const std::string& over, const std::string& under) {
    const double a = f.CpuSeconds(over);
    const double b = f.CpuSeconds(under);
    return Judged{a / b, Duration(a) + " / " + Duration(b), InstructionRatio(f, over, under)};
}

// A create goes through the name dialog, which no floor of the host's has: its round trip alone
// (NameDialogCancelled) is taken off the create before the create is set against the host's.
Judged CreateRatio(const Figures& f, const std::string& n) {
    const std::string create = "Create/" + n;
    const std::string floor = "HostCreate/" + n;
    const std::string dialog = "NameDialogCancelled";
    // With a create of 5 ms, a dialog of 1 ms and a host's create of 4 ms, the ratio is (5 - 1) /
    // 4 = 1.0. The basis text shows the 4 ms left after the subtraction, not the full create.
    const double a = f.CpuSeconds(create) - f.CpuSeconds(dialog);
    const double b = f.CpuSeconds(floor);
    std::optional<double> instructions;
    const std::optional<double> ia = f.Instructions(create);
    const std::optional<double> id = f.Instructions(dialog);
    const std::optional<double> ib = f.Instructions(floor);
    // The dialog's instructions come off as its time does, so that both columns compare the same
    // work; this needs all three counts.
    if (ia && id && ib && *ib != 0.0)
        instructions = (*ia - *id) / *ib;
    return Judged{a / b, Duration(a) + " / " + Duration(b), instructions};
}

// The same benchmark at two sizes, per item.
Judged PerItemRatio(const Figures& f, const std::string& large, double largeItems, const std::string& small,
                    double smallItems) {
    // A ratio of 1 means that cost grows in step with size. If 1,000,000 layers take 2 s and 1,000
    // take 1 ms, that is 2 µs against 1 µs a layer, a ratio of 2.
    const double a = f.CpuSeconds(large) / largeItems;
    const double b = f.CpuSeconds(small) / smallItems;
    // Dividing each count by its own items is the same as scaling their ratio by small over large,
    // here 1,000 / 1,000,000 = 0.001 for the store targets.
    return Judged{a / b, Duration(a) + " / " + Duration(b) + " a layer",
                  InstructionRatio(f, large, small, smallItems / largeItems)};
}

std::string SizeText(const ProjectSize& size) {
    return Grouped(size.layers) + " layers";
}

std::string RealProjectText(const ProjectSize& size) {
    return Grouped(size.layers) + " layers " + Grouped(size.combinations) + " combinations";
}

std::string CatalogueText(const ProjectSize& size) {
    return Grouped(size.combinations) + " combinations";
}

void AddStoreTargets(std::vector<Target>& targets) {
    using Bound = Target::Bound;
    for (const ProjectSize& size : LargeProjects) {
        // Captured by value below: the judge runs long after this loop has ended, when a reference
        // to `n` would dangle.
        const std::string n = size.Name();
        targets.push_back({"store / host's store, " + SizeText(size), Bound::AtMost, 1.2,
                           [n](const Figures& f) { return TimeRatio(f, "Store/" + n, "HostStore/" + n); }});
    }
    for (const ProjectSize& size : LargeProjects) {
        const std::string n = size.Name();
        targets.push_back({"create less its dialog / host's create, " + SizeText(size), Bound::AtMost, 1.2,
                           [n](const Figures& f) { return CreateRatio(f, n); }});
    }
    // Relies on LargeProjects being listed in ascending order, so that its ends are 1,000 and
    // 1,000,000 layers. The limit of 1.5 lets the cost of a layer grow by half over that range.
    const ProjectSize& smallest = LargeProjects.front();
    const ProjectSize& largest = LargeProjects.back();
    targets.push_back({"store per layer, " + SizeText(largest) + " / " + Grouped(smallest.layers),
                       Bound::AtMost, 1.5, [smallest, largest](const Figures& f) {
                           return PerItemRatio(f, "Store/" + largest.Name(), largest.layers,
                                               "Store/" + smallest.Name(), smallest.layers);
                       }});
    for (const ProjectSize& size : LargeProjects) {
        const std::string n = size.Name();
        targets.push_back(
            {"enumeration / memory floor, " + SizeText(size), Bound::AtMost, 3.0,
             [n](const Figures& f) { return TimeRatio(f, "HostEnumeration/" + n, "MemoryFloor/" + n); }});
    }
}

// Used both for judged targets and for figures that are only shown. With Bound::None the limits
// given here are neither printed nor applied.
void AddCatalogueTargets(std::vector<Target>& targets, const ProjectSize& size, Target::Bound bound,
                         const std::string& sizeText) {
    const std::string n = size.Name();
    targets.push_back({"first fill / keys + sort, " + sizeText, bound, 1.0, [n](const Figures& f) {
                           return TimeRatio(f, "PaletteFirstFill/" + n, "SortKeysFloor/" + n);
                       }});
    targets.push_back({"changed refill / keys + sort, " + sizeText, bound, 1.0, [n](const Figures& f) {
                           return TimeRatio(f, "PaletteChangedRefill/" + n, "SortKeysFloor/" + n);
                       }});
    // Set against a different floor from the two fills above, with a wider limit.
    targets.push_back(
        {"unchanged refresh / fetch + sorted keys, " + sizeText, bound, 1.5, [n](const Figures& f) {
             return TimeRatio(f, "PaletteUnchangedRefresh/" + n, "FetchAndSortFloor/" + n);
         }});
}

void AddHashTableTargets(std::vector<Target>& targets) {
    for (const char* order : {"ascending", "shuffled"}) {
        for (const ProjectSize& size : LargeProjects) {
            // The hash table names carry the layer count alone, as in "ascending/1000", not the
            // "1000x1" form that size.Name() gives.
            const std::string keys = std::string(order) + "/" + std::to_string(size.layers);
            targets.push_back(
                {"GS hinted / absl reserved, " + std::string(order) + ", " + Grouped(size.layers) + " keys",
                 Target::Bound::AtMost, 1.0, [keys](const Figures& f) {
                     return TimeRatio(f, "HashTable/GS-hint/" + keys, "HashTable/absl-reserve/" + keys);
                 }});
        }
    }
}

void AddHeapTargets(std::vector<Target>& targets) {
    const auto payload = static_cast<double>(PayloadBytesPerLayer);
    for (const ProjectSize& size : LargeProjects) {
        const std::string name = "Store/" + size.Name();
        // The counter is already per layer: a peak of 30 B over the payload of 12 B gives 2.5,
        // within the limit of 3.
        targets.push_back({"add-on's peak in a store / 12 B, " + SizeText(size), Target::Bound::AtMost, 3.0,
                           [name, payload](const Figures& f) {
                               const double perLayer = f.Counter(name, "peak_B_per_layer");
                               return Judged{perLayer / payload,
                                             Fixed(perLayer, 1) + " B / " + Fixed(payload, 0) + " B",
                                             std::nullopt};
                           }});
    }
    for (const ProjectSize& size : LargeProjects) {
        const std::string name = "Store/" + size.Name();
        // The value is a number of bytes, not a ratio, and has no limit; the allocation count
        // takes the place of the two figures in the basis column.
        targets.push_back({"bench host's heap in a store, B a layer, " + SizeText(size), Target::Bound::None,
                           0.0, [name](const Figures& f) {
                               const double allocations = f.Counter(name, "host_allocations");
                               return Judged{f.Counter(name, "host_peak_B_per_layer"),
                                             Grouped(static_cast<UInt64>(allocations)) + " allocations",
                                             std::nullopt};
                           }});
    }
}

// Loading a project is the bench's own work, judged by its time alone.
void AddProjectFileTarget(std::vector<Target>& targets) {
    // The value is the time itself, so the limit of 0.5 is half a second.
    targets.push_back({"loading a project file of 100,000 layers, seconds", Target::Bound::AtMost, 0.5,
                       [](const Figures& f) {
                           const double seconds = f.CpuSeconds("LoadProjectFile/100000");
                           return Judged{seconds, Duration(seconds), std::nullopt};
                       }});
}

// A session in bounded memory holds no more at its end than halfway.
void AddSessionTarget(std::vector<Target>& targets) {
    // The limit leaves a tenth for variation: 42 MB at the end over 40 MB halfway gives 1.05 and
    // is met. Both figures are shown in units of a million bytes.
    targets.push_back({"session of 100,000 steps, held at the end / halfway", Target::Bound::AtMost, 1.1,
                       [](const Figures& f) {
                           const double end = f.Counter("Session/100000", "held_B_at_end");
                           const double halfway = f.Counter("Session/100000", "held_B_halfway");
                           return Judged{end / halfway,
                                         Fixed(end / 1e6, 2) + " MB / " + Fixed(halfway / 1e6, 2) + " MB",
                                         std::nullopt};
                       }});
}

// Repeats the store, create and catalogue comparisons on the sizes of real projects, shown for
// information with no verdict.
void AddRealProjectFigures(std::vector<Target>& targets) {
    for (const ProjectSize& size : RealProjects) {
        const std::string n = size.Name();
        const std::string text = RealProjectText(size);
        targets.push_back({"store / host's store, " + text, Target::Bound::None, 0.0,
                           [n](const Figures& f) { return TimeRatio(f, "Store/" + n, "HostStore/" + n); }});
        targets.push_back({"create less its dialog / host's create, " + text, Target::Bound::None, 0.0,
                           [n](const Figures& f) { return CreateRatio(f, n); }});
        AddCatalogueTargets(targets, size, Target::Bound::None, text);
    }
}

std::string LimitText(const Target& target) {
    return target.bound == Target::Bound::AtMost ? "<= " + Fixed(target.limit, 1) : "";
}

// Pads to `width` characters as a terminal shows them (UTF-8: continuation bytes take no column).
std::string Padded(const std::string& text, std::size_t width) {
    std::size_t columns = 0;
    // "µs" has three bytes but takes two columns; counting bytes would push the rest of the row
    // out of line.
    for (const char c : text)
        columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    // Text that fills its column or overruns it still gets one space, so that it does not run into
    // the next.
    return columns >= width ? text + " " : text + std::string(width - columns, ' ');
}

constexpr std::size_t LabelWidth = 62;
constexpr std::size_t LimitWidth = 8;
constexpr std::size_t ValueWidth = 7;
constexpr std::size_t BasisWidth = 28;
constexpr std::size_t InstructionsWidth = 8;

void PrintRow(std::ostream& out, const std::string& label, const std::string& limit, const std::string& value,
              const std::string& basis, const std::string& instructions, const std::string& result) {
    out << Padded(label, LabelWidth) << Padded(limit, LimitWidth) << Padded(value, ValueWidth)
        << Padded(basis, BasisWidth) << Padded(instructions, InstructionsWidth) << result << "\n";
}

} // namespace

// The order here is the order of the printed rows. The largest real project has its catalogue
// judged here and shown again without a limit by AddRealProjectFigures.
std::vector<Target> AllTargets() {
    std::vector<Target> targets;
    AddStoreTargets(targets);
    AddCatalogueTargets(targets, RealProjects.back(), Target::Bound::AtMost,
                        CatalogueText(RealProjects.back()));
    AddCatalogueTargets(targets, LargeCatalogue, Target::Bound::AtMost, CatalogueText(LargeCatalogue));
    AddHashTableTargets(targets);
    AddHeapTargets(targets);
    AddProjectFileTarget(targets);
    AddSessionTarget(targets);
    AddRealProjectFigures(targets);
    return targets;
}

// Targets without a bound are printed but not counted, so the four totals add up to the number of
// targets that have a limit.
TargetSummary ReportTargets(const std::vector<Target>& targets, const Figures& figures,
                            const std::string& machine, std::ostream& out) {
    TargetSummary summary;
    out << "\nTargets: each a ratio of two figures of this run. time: CPU time, the fastest of "
        << figures.Repetitions() << " repetitions; instr.: instructions per run, counted by callgrind.\n"
        << "Machine: " << machine << "\n\n";
    PrintRow(out, "target", "limit", "time", "figures", "instr.", "result");
    for (const Target& target : targets) {
        const bool judged = target.bound == Target::Bound::AtMost;
        try {
            // Called before any of the row is printed, so that an Unmeasured thrown by the judge
            // leaves no half-written row behind.
            const Judged j = target.judge(figures);
            // A value equal to the limit is met. The comparison uses the unrounded value, so 1.204
            // against 1.2 is missed although the row shows 1.20. Instructions play no part in the
            // verdict.
            const bool holds = j.value <= target.limit;
            PrintRow(out, target.label, LimitText(target), Fixed(j.value, 2), j.basis,
                     j.instructions ? Fixed(*j.instructions, 2) : "-",
                     judged ? (holds ? "met" : "MISSED") : "");
            if (judged)
                ++(holds ? summary.met : summary.missed);
        } catch (const Unmeasured& unmeasured) {
            // "FAILED" is kept for targets with a limit; a figure without one reads "not measured"
            // whatever the cause, and the message in the basis column tells more.
            PrintRow(out, target.label, LimitText(target), "-", unmeasured.what(), "-",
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
