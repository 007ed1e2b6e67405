#include "Targets.hpp"

#include "HeldBytes.hpp"

#include <iomanip>
#include <sstream>

namespace Benchmarks {

namespace {

double PerLayer(const Figures& figures, const std::string& name, double layers) {
    return figures.CpuSeconds(name) / layers;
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
             return f.CpuSeconds("StoreLayerStates/100000") / f.CpuSeconds("StoreLayerStatesBaseline/100000");
         }},
        {"store per layer 100k / store per layer 1k", Bound::AtMost, 1.3, 2,
         [](const Figures& f) {
             return PerLayer(f, "StoreLayerStates/100000", 100000) /
                    PerLayer(f, "StoreLayerStates/1000", 1000);
         }},
        {"std::unordered_map 100k / GS::HashTable 100k", Bound::AtLeast, 2.0, 2,
         [](const Figures& f) {
             return f.CpuSeconds("HashTable/std::unordered_map/100000") /
                    f.CpuSeconds("HashTable/GS::HashTable/100000");
         }},
        {"GS::HashTable 100k / absl::flat_hash_map 100k", Bound::AtMost, 1.2, 2,
         [](const Figures& f) {
             return f.CpuSeconds("HashTable/GS::HashTable/100000") /
                    f.CpuSeconds("HashTable/absl::flat_hash_map/100000");
         }},
        {"store 100k peak bytes held per layer / 12 B payload", Bound::AtMost, 3.0, 2,
         [](const Figures& f) {
             return f.Counter("StoreLayerStates/100000", "peak_B_per_layer") /
                    static_cast<double>(PayloadBytesPerLayer);
         }},
        {"bytes the host's services hold through MemoryManager during a store of 100k", Bound::AtMost, 0.0, 0,
         [](const Figures& f) { return f.Counter("StoreLayerStatesBaseline/100000", "host_peak_B"); }},
    };
}

TargetSummary ReportTargets(const std::vector<Target>& targets, const Figures& figures, std::ostream& out) {
    TargetSummary summary;
    out << "\nTargets\n";
    for (const Target& target : targets) {
        out << target.label;
        try {
            const double value = target.value(figures);
            const bool holds = Holds(target, value);
            out << " = " << std::fixed << std::setprecision(target.decimals) << value << std::defaultfloat
                << " (target " << LimitText(target) << ") " << (holds ? "OK" : "MISSED") << "\n";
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
