// Insert N unique keys into an empty map (no size hint), then visit every entry: the host's table against
// the standard library's and abseil's.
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

void Insert(GS::HashTable<Int32, Int64>& map, Int32 key, Int64 value) {
    map.Add(key, value);
}

template <class Map>
void Insert(Map& map, Int32 key, Int64 value) {
    map.emplace(key, value);
}

Int64 ValueOf(const GS::HashTable<Int32, Int64>::Entry& entry) {
    return entry.value;
}

template <class Pair>
Int64 ValueOf(const Pair& pair) {
    return pair.second;
}

template <class Map>
void InsertThenIterate(benchmark::State& state) {
    const std::vector<Int32> keys = ShuffledKeys(static_cast<Int32>(state.range(0)));
    for (auto _ : state) {
        Map map;
        for (const Int32 key : keys) {
            Insert(map, key, static_cast<Int64>(key) * 3);
        }
        Int64 sum = 0;
        for (const auto& entry : map) {
            sum += ValueOf(entry);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(1000)->Arg(10000)->Arg(100000);
}

} // namespace

BENCHMARK(InsertThenIterate<GS::HashTable<Int32, Int64>>)->Name("HashTable/GS::HashTable")->Apply(Sizes);
BENCHMARK(InsertThenIterate<std::unordered_map<Int32, Int64>>)
    ->Name("HashTable/std::unordered_map")
    ->Apply(Sizes);
BENCHMARK(InsertThenIterate<absl::flat_hash_map<Int32, Int64>>)
    ->Name("HashTable/absl::flat_hash_map")
    ->Apply(Sizes);
