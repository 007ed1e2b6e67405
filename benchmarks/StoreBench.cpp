// The store of the layer states in effect into the last-used combination, as the user reaches it: menu
// command 32501 of the real module, which goes straight to StoreLayerStates once a tracking event has made
// a combination the last-used one. Per iteration the bench adds the menu call itself (its handler lookup
// and the "call"/"ret" transcript lines) to the store.
#include "Guarded.hpp"
#include "HeldBytes.hpp"
#include "MeasuringHost.hpp"
#include "StatisticsOfRepetitions.hpp"
#include "StoredStates.hpp"

#include <Bench/Events.hpp>
#include <Bench/LargeProject.hpp>
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace {

constexpr Int16 SaveToLastUsedMenu = 32501;

void RunSaveToLastUsed(Bench::Host& host) {
    const GSErrCode result = host.RunMenu(SaveToLastUsedMenu);
    if (result != NoError)
        throw std::runtime_error("the menu handler answered " + std::to_string(result));
}

void StoreLayerStatesThroughMenu(benchmark::State& state) {
    Benchmarks::Guarded(state, [&state] {
        const auto layerCount = static_cast<UInt32>(state.range(0));
        auto host =
            Benchmarks::StartMeasuringHost(Bench::MakeLargeProject(layerCount, 1), Benchmarks::AddOnFile);
        const API_AttributeIndex combination = host->GetProject().CurrentCombination();
        host->SendEvent(Bench::ProjectEvent_LayerCombinationChanged);
        Benchmarks::MakeStoredStatesStale(host->GetProject());

        for (auto _ : state)
            RunSaveToLastUsed(*host);

        const Benchmarks::HeldBytes held = Benchmarks::MeasureHeldBytes([&] { RunSaveToLastUsed(*host); });
        Benchmarks::RequireNoFailure(*host);
        Benchmarks::RequireHoldsCurrentStates(host->GetProject(), combination);
        state.SetItemsProcessed(state.iterations() * layerCount);
        state.counters["peak_B_per_layer"] = static_cast<double>(held.peak) / layerCount;
        state.counters["kept_B"] = static_cast<double>(held.kept);
    });
}

} // namespace

BENCHMARK(StoreLayerStatesThroughMenu)->Name("StoreLayerStates")->Apply(Benchmarks::ForEachLayerCount);
