// A store and its floor, on projects of one combination and from a thousand to four million layers, on the
// benchmarks' own host:
//   Store/N          the add-on's store as the user starts it, menu command 32501 ("Speichern in zuletzt
//                    verwendete Ebenenkombination"): MenuCommandHandler, SaveToLastUsed, StoreLayerStates
//                    (read the combination, enumerate the layers into a LayerStatTable, one modify, make
//                    current)
//   MinimalStore/N   the same calls made by a minimal caller (MinimalCallers.hpp), no add-on in between
// After the last run the combination must hold every layer's current state.
#include "Executable.hpp"
#include "HeldBytes.hpp"
#include "Measured.hpp"
#include "MeasuringHost.hpp"
#include "MinimalCallers.hpp"
#include "Sizes.hpp"

#include <memory>
#include <stdexcept>
#include <string>

namespace Benchmarks {

namespace {

constexpr Int16 SaveToLastUsedMenu = 32501;

// A project of `layers` layers whose one combination is current.
HostProject StoreProject(UInt32 layers) {
    HostProject project(layers);
    project.MakeCurrent(project.AddCombination(GS::UniString("Alle Ebenen")));
    // No combination holds what the layers show now: a store that wrote nothing would show in the check.
    project.MakeStoredStatesStale();
    return project;
}

void RequireHoldsCurrentStates(const MeasuringHost& host, HostProject& project,
                               API_AttributeIndex combination) {
    host.RequireNoFailure();
    if (const auto difference = project.DifferenceFromCurrent(combination))
        throw std::runtime_error("after the store, " + *difference);
}

class StoreThroughMenu : public Measured {
public:
    explicit StoreThroughMenu(UInt32 layers)
        : layerCount(layers), host(StoreProject(layers)), combination(host.Project().Current()) {
        host.Load(AddOnFile);
        // The palette takes the current combination over as the last-used one.
        host.SendEvent(API_ProjectEvent_LayerCombinationChanged);
    }

    void Run() override { host.RunMenu(SaveToLastUsedMenu); }

    void Check() override {
        host.Project().MakeStoredStatesStale();
        held = MeasureHeldBytes([this] { Run(); });
        RequireHoldsCurrentStates(host, host.Project(), combination);
    }

    void Report(benchmark::State& state) override {
        state.counters["peak_B_per_layer"] = static_cast<double>(held.peak) / layerCount;
    }

private:
    UInt32 layerCount;
    MeasuringHost host;
    API_AttributeIndex combination;
    HeldBytes held;
};

class MinimalStoreCall : public Measured {
public:
    explicit MinimalStoreCall(UInt32 layers)
        : host(StoreProject(layers)), combination(host.Project().Current()) {}

    void Run() override {
        if (const GSErrCode result = MinimalStore(host.Services(), combination); result != NoError)
            throw std::runtime_error("the minimal store answered " + std::to_string(result));
    }

    void Check() override { RequireHoldsCurrentStates(host, host.Project(), combination); }

private:
    MeasuringHost host;
    API_AttributeIndex combination;
};

template <class Work>
Registration StoreRegistration(const std::string& name, UInt32 layers) {
    return Registration{.name = SizedName(name, layers),
                        .make = [layers] { return std::make_unique<Work>(layers); },
                        .itemsPerRun = static_cast<double>(layers),
                        .countInstructions = true,
                        .iterations = IterationsFor(layers)};
}

} // namespace

void AddStoreBenchmarks(Registry& registry) {
    for (const UInt32 layers : StoreLayers) {
        registry.Add(StoreRegistration<StoreThroughMenu>("Store", layers));
        registry.Add(StoreRegistration<MinimalStoreCall>("MinimalStore", layers));
    }
}

} // namespace Benchmarks
