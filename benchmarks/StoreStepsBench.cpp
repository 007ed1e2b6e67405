// Where a store's time goes: each step of the baseline's store on its own, through the probe's table.
#include "BaselineStore.hpp"
#include "Guarded.hpp"
#include "MeasuringHost.hpp"

#include <Bench/LargeProject.hpp>
#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

GSErrCode AddToTable(API_Attribute* layer, void* userData) noexcept {
    auto* table = static_cast<API_LayerStatTable*>(userData);
    table->Add(layer->header.index,
               API_LayerStat{static_cast<UInt16>(layer->header.flags & 0xFFFFu), 0, layer->layer.intersectionGroup});
    return NoError;
}

GSErrCode Nothing(API_Attribute*, void*) noexcept {
    return NoError;
}

template <int Step>
void StoreStep(benchmark::State& state) {
    Benchmarks::Guarded(state, [&state] {
        const auto layerCount = static_cast<UInt32>(state.range(0));
        auto host =
            Benchmarks::StartMeasuringHost(Bench::MakeLargeProject(layerCount, 1), Benchmarks::TableProbeFile);
        const API_AttributeIndex index = host->GetProject().CurrentCombination();
        const API_ServiceTable& table = Benchmarks::ProbeServiceTable();
        const Benchmarks::BaselineStore store(table);
        API_Attribute combination;
        store.ReadCombination(index, &combination);
        std::vector<Benchmarks::EnumeratedLayer> layers;
        store.EnumerateLayers(&layers);
        API_LayerStatTable states = Benchmarks::BaselineStore::TableOf(layers);
        for (auto _ : state) {
            if constexpr (Step == 0) {
                table.enumerateAttributes(API_LayerID, &Nothing, nullptr);
            } else if constexpr (Step == 1) {
                std::vector<Benchmarks::EnumeratedLayer> fresh;
                store.EnumerateLayers(&fresh);
                benchmark::DoNotOptimize(fresh.data());
            } else if constexpr (Step == 2) {
                API_LayerStatTable built = Benchmarks::BaselineStore::TableOf(layers);
                benchmark::DoNotOptimize(built.GetSize());
            } else if constexpr (Step == 3) {
                API_LayerStatTable built;
                table.enumerateAttributes(API_LayerID, &AddToTable, &built);
                benchmark::DoNotOptimize(built.GetSize());
            } else if constexpr (Step == 4) {
                API_AttributeDefExt definitions{};
                definitions.layerStats = &states;
                table.modifyAttribute(&combination, &definitions);
            } else {
                table.setCurrentLayerCombination(&index);
            }
        }
    });
}

} // namespace

BENCHMARK(StoreStep<0>)->Name("Step/enumerate-only")->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(StoreStep<1>)->Name("Step/enumerate-into-vector")->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(StoreStep<2>)->Name("Step/table-from-vector")->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(StoreStep<3>)->Name("Step/enumerate-into-table")->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(StoreStep<4>)->Name("Step/modify")->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(StoreStep<5>)->Name("Step/set-current")->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
