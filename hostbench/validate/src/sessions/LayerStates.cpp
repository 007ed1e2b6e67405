/*
 * Compares stored layer states with each other or with a project's current layers, and puts a
 * state into words for messages; SameList does the comparing for both public tests.
 */
#include "LayerStates.hpp"

namespace Validate {

bool SameStat(const API_LayerStat& a, const API_LayerStat& b) {
    return a.flags == b.flags && a.filler == b.filler && a.intersectionGroup == b.intersectionGroup;
}

namespace {

// Compares by position, so the same states in another order count as different. The size test
// comes first because the loop indexes both lists by the length of `a`.
bool SameList(const std::vector<Bench::LayerState>& a, const std::vector<Bench::LayerState>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].layer != b[i].layer || !SameStat(a[i].stat, b[i].stat))
            return false;
    return true;
}

} // namespace

bool SameStates(const Bench::LayerCombination& a, const Bench::LayerCombination& b) {
    return SameList(a.states, b.states);
}

bool HoldsLayersOf(const Bench::LayerCombination& combination, const Bench::Project& layers, bool created) {
    const std::vector<Bench::LayerState> states = layers.CurrentLayerStates();
    // The stored count is a field of its own beside the list of states, so a complete list does
    // not prove it right; it is tested only for a created combination.
    if (created && combination.layerCount != static_cast<Int32>(states.size()))
        return false;
    return SameList(combination.states, states);
}

std::string StatWords(const API_LayerStat& stat) {
    return "flags " + std::to_string(stat.flags) + " group " + std::to_string(stat.intersectionGroup);
}

std::string StoredStateWords(const Bench::LayerCombination& combination, API_AttributeIndex layer) {
    const API_LayerStat* stat = combination.FindState(layer);
    return stat != nullptr ? StatWords(*stat) : "no state";
}

} // namespace Validate
