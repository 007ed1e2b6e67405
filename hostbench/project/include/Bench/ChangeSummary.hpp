// What a write into a layer combination, or making one current, changes, in words a person reads:
//   "3 of 14 layers change: Möblierung shown → hidden, Wände unlocked → locked, Dach group 2 → 5"
//   "no layer changes"
// Layers are named by the project (an index it does not know shows as "layer 7").
#pragma once

#include <Bench/Project.hpp>

#include <span>
#include <string>

namespace Bench {

// The change from `before` to `after` (both ascending by layer). A layer in only one of them shows as
// "Dach now stored (hidden, unlocked, solid, group 2)" or "Dach no longer stored". At most 20 layers are
// named; the rest are counted ("… and 12 more").
std::string DescribeStateChanges(const Project& project, std::span<const LayerState> before,
                                 std::span<const LayerState> after);

// A state in words: "shown, unlocked, solid, group 1", further bits as "bits 0x0100".
std::string DescribeState(const API_LayerStat& stat);

// What a new combination stores: "stores 14 layer states: 3 hidden, 2 locked, 1 wireframe".
std::string DescribeStoredStates(const Project& project, std::span<const LayerState> states);

} // namespace Bench
