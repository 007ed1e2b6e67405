// The layer table's work without the host: N layer indices with their states inserted into an empty map,
// then every entry visited. The host's GS::HashTable against abseil's flat_hash_map, each told the size
// beforehand (a size hint; reserve) and not, with the keys ascending as a store meets them (the host
// enumerates its layers in index order) and shuffled.
//   HashTable/<map>/<order>/N   map: GS-hint, absl-reserve, GS, absl; order: ascending, shuffled
#include "Measured.hpp"

#include <ACAPI/ACAPI.hpp>
#include <GSRoot/HashTable.hpp>

#include <absl/container/flat_hash_map.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace Benchmarks {

namespace {

// 1..n ascending, or in a fixed random order, so that every run and every map sees the same sequence.
std::vector<Int32> Keys(Int32 n, bool shuffled) {
    std::vector<Int32> keys(static_cast<std::size_t>(n));
    std::iota(keys.begin(), keys.end(), 1);
    if (shuffled) {
        std::mt19937 random(20240611);
        std::shuffle(keys.begin(), keys.end(), random);
    }
    return keys;
}

API_LayerStat StateOfLayer(Int32 key) {
    return API_LayerStat{static_cast<UInt16>(key & 0x7), 0, key % 9 + 1};
}

using AbslLayerMap = absl::flat_hash_map<API_AttributeIndex, API_LayerStat>;

API_LayerStatTable MakeMap(UInt32 size, bool hinted, API_LayerStatTable*) {
    return hinted ? API_LayerStatTable(size) : API_LayerStatTable();
}

AbslLayerMap MakeMap(UInt32 size, bool hinted, AbslLayerMap*) {
    AbslLayerMap map;
    if (hinted)
        map.reserve(size);
    return map;
}

void Insert(API_LayerStatTable& map, Int32 key, const API_LayerStat& value) {
    map.Add(key, value);
}

void Insert(AbslLayerMap& map, Int32 key, const API_LayerStat& value) {
    map.emplace(key, value);
}

const API_LayerStat& ValueOf(const API_LayerStatTable::Entry& entry) {
    return entry.value;
}

const API_LayerStat& ValueOf(const AbslLayerMap::value_type& pair) {
    return pair.second;
}

template <class Map>
class InsertThenVisit : public Measured {
public:
    InsertThenVisit(Int32 size, bool hinted, bool shuffled) : hinted(hinted), keys(Keys(size, shuffled)) {}

    void Run() override {
        Map map = MakeMap(static_cast<UInt32>(keys.size()), hinted, static_cast<Map*>(nullptr));
        for (const Int32 key : keys)
            Insert(map, key, StateOfLayer(key));
        Int64 sum = 0;
        for (const auto& entry : map)
            sum += ValueOf(entry).intersectionGroup + ValueOf(entry).flags;
        benchmark::DoNotOptimize(sum);
        lastSum = sum;
    }

    void Check() override {
        Int64 expected = 0;
        for (const Int32 key : keys)
            expected += StateOfLayer(key).intersectionGroup + StateOfLayer(key).flags;
        if (lastSum != expected)
            throw std::runtime_error("the visit summed " + std::to_string(lastSum) + ", not " +
                                     std::to_string(expected));
    }

private:
    bool hinted;
    std::vector<Int32> keys;
    Int64 lastSum = 0;
};

template <class Map>
void AddMap(Registry& registry, const std::string& mapName, bool hinted) {
    for (const bool shuffled : {false, true}) {
        for (const Int32 size : {1000, 10000, 100000, 1000000}) {
            registry.Add(Registration{
                .name = "HashTable/" + mapName + "/" + (shuffled ? "shuffled" : "ascending") + "/" +
                        std::to_string(size),
                .make = [size, hinted,
                         shuffled] { return std::make_unique<InsertThenVisit<Map>>(size, hinted, shuffled); },
                .itemsPerRun = static_cast<double>(size),
                .between = false,
                .countInstructions = hinted,
                .iterations = 0});
        }
    }
}

} // namespace

void AddHashTableBenchmarks(Registry& registry) {
    AddMap<API_LayerStatTable>(registry, "GS-hint", true);
    AddMap<AbslLayerMap>(registry, "absl-reserve", true);
    AddMap<API_LayerStatTable>(registry, "GS", false);
    AddMap<AbslLayerMap>(registry, "absl", false);
}

} // namespace Benchmarks
