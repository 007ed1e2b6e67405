// The sizes the benchmarks measure: stores and creates by the project's layers, refreshes by its
// combinations. The targets compare the add-on with its minimal caller at some of them and fit the growth
// over all of them.
#pragma once

#include "Measured.hpp"

#include <GSRoot/Definitions.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Benchmarks {

// Stores: from a thousand layers to four million, the most the add-on's palette was ever asked to expect.
inline const std::vector<UInt32> StoreLayers = {1000, 10000, 100000, 1000000, 4194304};
// Creates: the sizes of the store's targets.
inline const std::vector<UInt32> CreateLayers = {1000, 100000, 1000000};
// The sizes at which the add-on is held against its minimal caller.
inline const std::vector<UInt32> JudgedLayers = {1000, 100000, 1000000};

// Refreshes: from a hundred combinations to as many as the palette's list holds.
inline const std::vector<UInt32> RefreshCombinations = {100, 300, 1000, 3000, 10000, 32767};
inline const std::vector<UInt32> JudgedCombinations = {300, 10000};
// The projects of the refreshes hold a few layers; the combinations store their states.
inline constexpr UInt32 RefreshProjectLayers = 10;

// What a refresh meets: a catalogue changed since the last (one combination renamed, the list is rebuilt)
// or not, of Latin names or of names in other scripts.
enum class RefreshChange { Rebuilt, Unchanged };
enum class RefreshNames { Latin, Other };

// "Refresh/rebuilt/latin/300", "MinimalRefresh/unchanged/other/10000".
inline std::string RefreshName(const std::string& caller, RefreshChange change, RefreshNames names,
                               UInt32 combinations) {
    return caller + (change == RefreshChange::Rebuilt ? "/rebuilt" : "/unchanged") +
           (names == RefreshNames::Latin ? "/latin/" : "/other/") + std::to_string(combinations);
}

// Fixed iterations a repetition for work that takes long to set up (a million layers); 0 lets Google
// Benchmark choose.
inline int IterationsFor(UInt32 layers) {
    return layers >= 1000000 ? 3 : 0;
}

// "Store/1000", "MinimalStore/1000".
inline std::string SizedName(const std::string& name, UInt32 size) {
    return name + "/" + std::to_string(size);
}

} // namespace Benchmarks
