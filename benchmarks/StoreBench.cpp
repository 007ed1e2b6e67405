// The store and its floors, on the same projects:
//   Store/N             the add-on's store as the user starts it, menu command 32501 ("Speichern in zuletzt
//                       verwendete Ebenenkombination"): MenuCommandHandler, SaveToLastUsed, StoreLayerStates
//                       (read the combination, enumerate the layers into a LayerStatTable, one modify, make
//                       current)
//   HostStore/N         the host's own work for a store, with no add-on code: one enumeration into a table
//                       made with room for every layer, one modify, one set-current
//   HostEnumeration/N   the host's enumeration alone, its callback writing each layer's 12 bytes to an array
//   MemoryFloor/N       a loop that reads each of the project's layers and writes its 12 bytes to an array
#include "HeldBytes.hpp"
#include "HostServices.hpp"
#include "Measured.hpp"
#include "MeasuringHost.hpp"
#include "Sizes.hpp"
#include "StoredStates.hpp"

#include <Bench/Events.hpp>
#include <Bench/LargeProject.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Benchmarks {

namespace {

constexpr Int16 SaveToLastUsedMenu = 32501;

class StoreThroughMenu : public Measured {
public:
    explicit StoreThroughMenu(const ProjectSize& size)
        : layerCount(size.layers),
          host(StartMeasuringHost(Bench::MakeLargeProject(size.layers, size.combinations), AddOnFile)),
          combination(host->GetProject().CurrentCombination()) {
        // The palette takes the current combination over as the last-used one.
        host->SendEvent(Bench::ProjectEvent_LayerCombinationChanged);
        MakeStoredStatesStale(host->GetProject());
    }

    void Run() override {
        const GSErrCode result = host->RunMenu(SaveToLastUsedMenu);
        if (result != NoError)
            throw std::runtime_error("the menu handler answered " + std::to_string(result));
    }

    void Check() override {
        MakeStoredStatesStale(host->GetProject());
        held = MeasureHeldBytes([this] { Run(); });
        RequireNoFailure(*host);
        RequireHoldsCurrentStates(host->GetProject(), combination);
    }

    void Report(benchmark::State& state) override {
        state.counters["peak_B_per_layer"] = static_cast<double>(held.peak) / layerCount;
        state.counters["kept_B"] = static_cast<double>(held.kept);
        state.counters["host_peak_B_per_layer"] = static_cast<double>(held.hostPeak) / layerCount;
        state.counters["host_allocations"] = static_cast<double>(held.hostAllocations);
    }

private:
    UInt32 layerCount;
    std::unique_ptr<Bench::Host> host;
    API_AttributeIndex combination;
    HeldBytes held;
};

// The probe loaded on a project, and the host's services through its table.
struct ProbedProject {
    explicit ProbedProject(const ProjectSize& size)
        : host(StartMeasuringHost(Bench::MakeLargeProject(size.layers, size.combinations), TableProbeFile)),
          services(ProbeServiceTable()) {}

    std::unique_ptr<Bench::Host> host;
    HostServices services;
};

class HostStore : public Measured {
public:
    explicit HostStore(const ProjectSize& size)
        : layerCount(size.layers), probed(size), index(probed.host->GetProject().CurrentCombination()),
          combination(probed.services.ReadCombination(index)) {
        MakeStoredStatesStale(probed.host->GetProject());
    }

    void Run() override {
        API_LayerStatTable states(layerCount);
        probed.services.EnumerateLayersInto(states);
        probed.services.Modify(combination, states);
        probed.services.MakeCurrent(index);
    }

    void Check() override {
        RequireNoFailure(*probed.host);
        RequireHoldsCurrentStates(probed.host->GetProject(), index);
    }

private:
    UInt32 layerCount;
    ProbedProject probed;
    API_AttributeIndex index;
    API_Attribute combination;
};

// Both floors write the same records; the check compares them with the project.
void RequireRecordsOf(const Bench::Project& project, const std::vector<LayerRecord>& records) {
    const std::vector<Bench::Layer>& layers = project.Layers();
    if (records.size() != layers.size())
        throw std::runtime_error("records for " + std::to_string(records.size()) + " of " +
                                 std::to_string(layers.size()) + " layers");
    for (std::size_t position = 0; position < layers.size(); ++position) {
        const API_LayerStat expected = Bench::StateOf(layers[position]);
        const LayerRecord& record = records[position];
        if (record.index != layers[position].index || record.state.flags != expected.flags ||
            record.state.intersectionGroup != expected.intersectionGroup)
            throw std::runtime_error("a wrong record for layer " + std::to_string(layers[position].index));
    }
}

class HostEnumeration : public Measured {
public:
    explicit HostEnumeration(const ProjectSize& size) : probed(size), records(size.layers) {}

    void Run() override {
        probed.services.EnumerateLayersInto(records);
        benchmark::DoNotOptimize(records.data());
    }

    void Check() override {
        RequireNoFailure(*probed.host);
        RequireRecordsOf(probed.host->GetProject(), records);
    }

private:
    ProbedProject probed;
    std::vector<LayerRecord> records;
};

class MemoryFloor : public Measured {
public:
    explicit MemoryFloor(const ProjectSize& size)
        : project(Bench::MakeLargeProject(size.layers, size.combinations)), records(size.layers) {}

    void Run() override {
        LayerRecord* record = records.data();
        for (const Bench::Layer& layer : project.Layers())
            *record++ = LayerRecord{layer.index, Bench::StateOf(layer)};
        benchmark::DoNotOptimize(records.data());
        benchmark::ClobberMemory();
    }

    void Check() override { RequireRecordsOf(project, records); }

private:
    Bench::Project project;
    std::vector<LayerRecord> records;
};

} // namespace

void AddStoreBenchmarks(Registry& registry) {
    for (const std::vector<ProjectSize>* sizes : {&RealProjects, &LargeProjects}) {
        AddForEachSize<StoreThroughMenu>(registry, "Store", *sizes, false);
        AddForEachSize<HostStore>(registry, "HostStore", *sizes, false);
    }
    AddForEachSize<HostEnumeration>(registry, "HostEnumeration", LargeProjects, false);
    AddForEachSize<MemoryFloor>(registry, "MemoryFloor", LargeProjects, false);
}

} // namespace Benchmarks
