// Where a store's time goes: each step on its own, through the host's service table as the probe hands it
// out, on the same projects as the store. The add-on's store is read + enumerate-into-table + modify +
// set-current; the baseline's is read + enumerate-into-vector + table-from-vector + modify + set-current.
// The host's own steps (enumerate, modify, set-current) are part of both.
#include "BaselineStore.hpp"
#include "Guarded.hpp"
#include "MeasuringHost.hpp"
#include "StatisticsOfRepetitions.hpp"

#include <Bench/LargeProject.hpp>
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A probe running on a large project, and what a store has built by the time of each step.
struct StoreStepFixture {
    // Members initialise in declaration order: the host starts with the probe before its table is
    // fetched, the store takes that table, and the index comes from the host's project. The body
    // then runs the read, enumerate and table steps once, so that each timed step finds its input
    // ready.
    explicit StoreStepFixture(UInt32 layerCount)
        : host(Benchmarks::StartMeasuringHost(Bench::MakeLargeProject(layerCount, 1),
                                              Benchmarks::TableProbeFile)),
          table(Benchmarks::ProbeServiceTable()), store(table),
          index(host->GetProject().CurrentCombination()) {
        Require(store.ReadCombination(index, &combination), "reading the combination");
        Require(store.EnumerateLayers(&layers), "enumerating the layers");
        states = Benchmarks::BaselineStore::TableOf(layers);
    }

    // Turns an error code into an exception, since a step that gave up early would otherwise be
    // timed as if it had done its work.
    static void Require(GSErrCode result, const char* step) {
        if (result != NoError)
            throw std::runtime_error(std::string(step) + " answered " + std::to_string(result));
    }

    std::unique_ptr<Bench::Host> host;
    const API_ServiceTable& table;
    Benchmarks::BaselineStore store;
    API_AttributeIndex index;
    API_Attribute combination;
    std::vector<Benchmarks::EnumeratedLayer> layers;
    // Built once from `layers`; the modify step only passes its address, so building it stays out
    // of that step's time.
    API_LayerStatTable states;
};

// Answers at once, so that the time measured is the enumeration itself with next to no callback
// work.
GSErrCode IgnoreLayer(API_Attribute*, void*) noexcept {
    return NoError;
}

// What the add-on's enumeration callback does, without its std::function around it.
GSErrCode AddLayerState(API_Attribute* layer, void* userData) noexcept {
    // `userData` must point to an API_LayerStatTable, as EnumerateIntoTable passes it.
    auto* table = static_cast<API_LayerStatTable*>(userData);
    try {
        // Only the low 16 bits of the flags are kept: 0x00010002 is stored as 0x0002.
        table->Add(layer->header.index, API_LayerStat{static_cast<UInt16>(layer->header.flags & 0xFFFFu), 0,
                                                      layer->layer.intersectionGroup});
    } catch (...) {
        // The function is noexcept, so an exception leaving it would end the process; it becomes
        // an error code, which Require can report.
        return APIERR_BADPARS;
    }
    return NoError;
}

// The fixture is built before the loop and the host checked after it, so neither is timed. Items
// are layers: 50 iterations on 1,000 layers count as 50,000.
template <class Step>
void RunStep(benchmark::State& state, Step step) {
    Benchmarks::Guarded(state, [&] {
        const auto layerCount = static_cast<UInt32>(state.range(0));
        StoreStepFixture fixture(layerCount);
        for (auto _ : state)
            step(fixture);
        Benchmarks::RequireNoFailure(*fixture.host);
        state.SetItemsProcessed(state.iterations() * layerCount);
    });
}

void Enumerate(benchmark::State& state) {
    RunStep(state, [](StoreStepFixture& f) {
        StoreStepFixture::Require(f.table.enumerateAttributes(API_LayerID, &IgnoreLayer, nullptr),
                                  "enumerate");
    });
}

// The vector is new in each iteration, so the memory it takes while filling is part of the time.
void EnumerateIntoVector(benchmark::State& state) {
    RunStep(state, [](StoreStepFixture& f) {
        std::vector<Benchmarks::EnumeratedLayer> layers;
        StoreStepFixture::Require(f.store.EnumerateLayers(&layers), "enumerate");
        benchmark::DoNotOptimize(layers.data());
    });
}

// Times the conversion alone, from the vector that the fixture filled. The table is also destroyed
// inside the step, so freeing it counts.
void TableFromVector(benchmark::State& state) {
    RunStep(state, [](StoreStepFixture& f) {
        const API_LayerStatTable states = Benchmarks::BaselineStore::TableOf(f.layers);
        benchmark::DoNotOptimize(states.GetSize());
    });
}

void EnumerateIntoTable(benchmark::State& state) {
    RunStep(state, [](StoreStepFixture& f) {
        API_LayerStatTable states;
        StoreStepFixture::Require(f.table.enumerateAttributes(API_LayerID, &AddLayerState, &states),
                                  "enumerate");
        benchmark::DoNotOptimize(states.GetSize());
    });
}

// Each iteration sends the same states to the same combination; reading and enumerating were done
// by the fixture and do not count.
void Modify(benchmark::State& state) {
    RunStep(state, [](StoreStepFixture& f) {
        API_AttributeDefExt definitions{};
        definitions.layerStats = &f.states;
        StoreStepFixture::Require(f.table.modifyAttribute(&f.combination, &definitions), "modify");
    });
}

// The index is that of the combination already current when the fixture was built, so the step
// sets it again and does not switch to another.
void SetCurrent(benchmark::State& state) {
    RunStep(state, [](StoreStepFixture& f) {
        StoreStepFixture::Require(f.table.setCurrentLayerCombination(&f.index), "set current");
    });
}

void StepSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
    Benchmarks::ReportFastest(benchmark);
}

} // namespace

BENCHMARK(Enumerate)->Name("StoreStep/enumerate")->Apply(StepSizes);
BENCHMARK(EnumerateIntoVector)->Name("StoreStep/enumerate-into-vector")->Apply(StepSizes);
BENCHMARK(TableFromVector)->Name("StoreStep/table-from-vector")->Apply(StepSizes);
BENCHMARK(EnumerateIntoTable)->Name("StoreStep/enumerate-into-table")->Apply(StepSizes);
BENCHMARK(Modify)->Name("StoreStep/modify")->Apply(StepSizes);
BENCHMARK(SetCurrent)->Name("StoreStep/set-current")->Apply(StepSizes);
