// Comparing what combinations store with each other and with the layers.
#pragma once

#include <Bench/Project.hpp>

#include <string>

namespace Validate {

// The same flags, filler and intersection group.
bool SameStat(const API_LayerStat& a, const API_LayerStat& b);

// The same layers' states, layer by layer.
bool SameStates(const Bench::LayerCombination& a, const Bench::LayerCombination& b);

// Whether `combination` stores every layer of `layers` with the layer's state then, and (for a new one)
// counts them all: what a completed store or create writes.
bool HoldsLayersOf(const Bench::LayerCombination& combination, const Bench::Project& layers, bool created);

// A state in the words of the script language: "flags 1 group 3".
std::string StatWords(const API_LayerStat& stat);

// What a combination stores for a layer, in those words, or "no state".
std::string StoredStateWords(const Bench::LayerCombination& combination, API_AttributeIndex layer);

} // namespace Validate
