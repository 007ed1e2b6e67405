// The reference for the add-on's store: the same store through the host's service table directly (see
// BaselineStore.hpp), on the same project and with the host set up the same way.
#include "BaselineStore.hpp"
#include "Guarded.hpp"
#include "HeldBytes.hpp"
#include "MeasuringHost.hpp"
#include "StatisticsOfRepetitions.hpp"
#include "StoredStates.hpp"

#include <Bench/LargeProject.hpp>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

void Require(GSErrCode result, const char* step) {
    if (result != NoError)
        throw std::runtime_error(std::string(step) + " answered " + std::to_string(result));
}

// The host's own services must hold nothing through its allocator during a store: whatever the store
// holds there is then the caller's. Measured around every service call of the store, with the caller's
// table built in between, outside the measurement.
Int64 HostPeakDuringStore(const Benchmarks::BaselineStore& store, API_AttributeIndex index) {
    API_Attribute combination;
    std::vector<Benchmarks::EnumeratedLayer> layers;
    const Benchmarks::HeldBytes reading = Benchmarks::MeasureHeldBytes([&] {
        Require(store.ReadCombination(index, &combination), "reading the combination");
        Require(store.EnumerateLayers(&layers), "enumerating the layers");
    });
    API_LayerStatTable states = Benchmarks::BaselineStore::TableOf(layers);
    const Benchmarks::HeldBytes writing = Benchmarks::MeasureHeldBytes(
        [&] { Require(store.WriteAndMakeCurrent(&combination, &states), "writing the combination"); });
    return std::max({reading.peak, reading.kept, writing.peak, writing.kept});
}

void StoreLayerStatesBaseline(benchmark::State& state) {
    Benchmarks::Guarded(state, [&state] {
        const auto layerCount = static_cast<UInt32>(state.range(0));
        auto host = Benchmarks::StartMeasuringHost(Bench::MakeLargeProject(layerCount, 1),
                                                   Benchmarks::TableProbeFile);
        const API_AttributeIndex combination = host->GetProject().CurrentCombination();
        const Benchmarks::BaselineStore store(Benchmarks::ProbeServiceTable());
        Benchmarks::MakeStoredStatesStale(host->GetProject());

        for (auto _ : state)
            Require(store.Store(combination), "the store");

        const Benchmarks::HeldBytes held =
            Benchmarks::MeasureHeldBytes([&] { Require(store.Store(combination), "the store"); });
        const Int64 hostPeak = HostPeakDuringStore(store, combination);
        Benchmarks::RequireNoFailure(*host);
        Benchmarks::RequireHoldsCurrentStates(host->GetProject(), combination);
        state.SetItemsProcessed(state.iterations() * layerCount);
        state.counters["peak_B_per_layer"] = static_cast<double>(held.peak) / layerCount;
        state.counters["host_peak_B"] = static_cast<double>(hostPeak);
    });
}

} // namespace

BENCHMARK(StoreLayerStatesBaseline)->Name("StoreLayerStatesBaseline")->Apply(Benchmarks::ForEachLayerCount);
