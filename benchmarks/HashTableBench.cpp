// The layer table's work: insert N unique layer indices with their states into an empty map (no size hint),
// then visit every entry: the host's table against the standard library's and abseil's.
#include "StatisticsOfRepetitions.hpp"

#include <ACAPI/ACAPI.hpp>
#include <GSRoot/HashTable.hpp>

#include <absl/container/flat_hash_map.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

// 1..n in a fixed random order, so every run and every map sees the same sequence.
std::vector<Int32> ShuffledKeys(Int32 n) {
    std::vector<Int32> keys(static_cast<std::size_t>(n));
    std::iota(keys.begin(), keys.end(), 1);
    std::mt19937 random(20240611);
    std::shuffle(keys.begin(), keys.end(), random);
    return keys;
}

API_LayerStat StateOfLayer(Int32 key) {
    return API_LayerStat{static_cast<UInt16>(key & 0x7), 0, key % 9 + 1};
}

void Insert(API_LayerStatTable& map, Int32 key, const API_LayerStat& value) {
    map.Add(key, value);
}

template <class Map>
void Insert(Map& map, Int32 key, const API_LayerStat& value) {
    map.emplace(key, value);
}

const API_LayerStat& ValueOf(const API_LayerStatTable::Entry& entry) {
    return entry.value;
}

template <class Pair>
const API_LayerStat& ValueOf(const Pair& pair) {
    return pair.second;
}

template <class Map>
void InsertThenIterate(benchmark::State& state) {
    const std::vector<Int32> keys = ShuffledKeys(static_cast<Int32>(state.range(0)));
    for (auto _ : state) {
        Map map;
        for (const Int32 key : keys) {
            Insert(map, key, StateOfLayer(key));
        }
        Int64 sum = 0;
        for (const auto& entry : map) {
            sum += ValueOf(entry).intersectionGroup + ValueOf(entry).flags;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(1000)->Arg(10000)->Arg(100000);
    Benchmarks::ReportFastest(benchmark);
}

} // namespace

BENCHMARK(InsertThenIterate<API_LayerStatTable>)->Name("HashTable/GS::HashTable")->Apply(Sizes);
BENCHMARK(InsertThenIterate<std::unordered_map<API_AttributeIndex, API_LayerStat>>)
    ->Name("HashTable/std::unordered_map")
    ->Apply(Sizes);
BENCHMARK(InsertThenIterate<absl::flat_hash_map<API_AttributeIndex, API_LayerStat>>)
    ->Name("HashTable/absl::flat_hash_map")
    ->Apply(Sizes);
