#include "Targets.hpp"

#include "HeldBytes.hpp"

#include <iomanip>
#include <sstream>

namespace Benchmarks {

namespace {

std::string Fixed(double value, int decimals, const char* unit) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(decimals) << value << unit;
    return text.str();
}

// The CPU time of two benchmarks, one over the other.
Judged TimeRatio(const Figures& figures, const std::string& over, const std::string& under) {
    const double a = figures.CpuSeconds(over);
    const double b = figures.CpuSeconds(under);
    return Judged{a / b, Fixed(a * 1e3, 3, " ms") + " / " + Fixed(b * 1e3, 3, " ms")};
}

Judged PerLayerRatio(const Figures& figures, const std::string& large, double largeLayers,
                     const std::string& small, double smallLayers) {
    const double a = figures.CpuSeconds(large) / largeLayers;
    const double b = figures.CpuSeconds(small) / smallLayers;
    return Judged{a / b, Fixed(a * 1e9, 1, " ns") + " / " + Fixed(b * 1e9, 1, " ns")};
}

std::string LimitText(const Target& target) {
    std::ostringstream text;
    text << (target.bound == Target::Bound::AtMost ? "<= " : ">= ") << target.limit;
    return text.str();
}

bool Holds(const Target& target, double value) {
    return target.bound == Target::Bound::AtMost ? value <= target.limit : value >= target.limit;
}

} // namespace

std::vector<Target> StoreTargets() {
    using Bound = Target::Bound;
    return {
        {"store 100k / baseline 100k", Bound::AtMost, 1.5, 2,
         [](const Figures& f) {
             return TimeRatio(f, "StoreLayerStates/100000", "StoreLayerStatesBaseline/100000");
         }},
        {"store per layer 100k / store per layer 1k", Bound::AtMost, 1.3, 2,
         [](const Figures& f) {
             return PerLayerRatio(f, "StoreLayerStates/100000", 100000, "StoreLayerStates/1000", 1000);
         }},
        {"std::unordered_map 100k / GS::HashTable 100k", Bound::AtLeast, 2.0, 2,
         [](const Figures& f) {
             return TimeRatio(f, "HashTable/std::unordered_map/100000", "HashTable/GS::HashTable/100000");
         }},
        {"GS::HashTable 100k / absl::flat_hash_map 100k", Bound::AtMost, 1.2, 2,
         [](const Figures& f) {
             return TimeRatio(f, "HashTable/GS::HashTable/100000", "HashTable/absl::flat_hash_map/100000");
         }},
        {"store 100k peak held per layer / payload per layer", Bound::AtMost, 3.0, 2,
         [](const Figures& f) {
             const double perLayer = f.Counter("StoreLayerStates/100000", "peak_B_per_layer");
             const auto payload = static_cast<double>(PayloadBytesPerLayer);
             return Judged{perLayer / payload, Fixed(perLayer, 1, " B") + " / " + Fixed(payload, 0, " B")};
         }},
        {"loading a project file of 100k layers, in seconds", Bound::AtMost, 0.5, 3,
         [](const Figures& f) {
             const double seconds = f.CpuSeconds("LoadProjectFile/100000");
             return Judged{seconds, Fixed(seconds * 1e3, 0, " ms")};
         }},
        {"bytes the host's services hold through MemoryManager during a store of 100k", Bound::AtMost, 0.0, 0,
         [](const Figures& f) {
             const double bytes = f.Counter("StoreLayerStatesBaseline/100000", "host_peak_B");
             return Judged{bytes, "highest of all repetitions"};
         }},
    };
}

TargetSummary ReportTargets(const std::vector<Target>& targets, const Figures& figures, std::ostream& out) {
    TargetSummary summary;
    out << "\nTargets (CPU time; with repetitions, of the fastest one)\n";
    for (const Target& target : targets) {
        out << target.label;
        try {
            const Judged judged = target.judge(figures);
            const bool holds = Holds(target, judged.value);
            out << " = " << Fixed(judged.value, target.decimals, "") << " (" << judged.basis << "; target "
                << LimitText(target) << ") " << (holds ? "OK" : "MISSED") << "\n";
            ++(holds ? summary.met : summary.missed);
        } catch (const Unmeasured& unmeasured) {
            out << ": not measured, " << unmeasured.what() << " (target " << LimitText(target) << ")"
                << (unmeasured.Failed() ? " FAILED" : "") << "\n";
            ++(unmeasured.Failed() ? summary.failed : summary.unmeasured);
        }
    }
    return summary;
}

} // namespace Benchmarks
