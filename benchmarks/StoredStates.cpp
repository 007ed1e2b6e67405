/*
 * Flips the hidden flag on a sample of layers and, after a run, compares a combination's states
 * with the project's current ones, position by position. A store has to come between two calls of
 * MakeStoredStatesStale: the second flip undoes the first, so without one the old states would
 * match again.
 */
#include "StoredStates.hpp"

#include <stdexcept>
#include <string>
#include <vector>

namespace Benchmarks {

namespace {

bool SameState(const Bench::LayerState& a, const Bench::LayerState& b) {
    return a.layer == b.layer && a.stat.flags == b.stat.flags && a.stat.filler == b.stat.filler &&
           a.stat.intersectionGroup == b.stat.intersectionGroup;
}

} // namespace

void MakeStoredStatesStale(Bench::Project& project) {
    // Position 0 is in the sample, so a project of ten layers still gets one change; 1,000 layers
    // get ten, at 0, 100 and on to 900.
    for (std::size_t position = 0; position < project.Layers().size(); position += 100) {
        const Bench::Layer& layer = project.Layers()[position];
        project.SetLayerFlags(layer.index, layer.flags ^ API_LayerFlag_Hidden);
    }
}

void RequireHoldsCurrentStates(const Bench::Project& project, API_AttributeIndex index) {
    const Bench::LayerCombination* combination = project.FindCombination(index);
    if (combination == nullptr)
        throw std::runtime_error("no layer combination " + std::to_string(index) + " after the run");
    const std::vector<Bench::LayerState> expected = project.CurrentLayerStates();
    const std::vector<Bench::LayerState>& stored = combination->states;
    // Equal sizes are settled first, as the loop below uses one index for both lists.
    if (stored.size() != expected.size())
        throw std::runtime_error("combination " + std::to_string(index) + " holds " +
                                 std::to_string(stored.size()) + " layer states, the project has " +
                                 std::to_string(expected.size()) + " layers");
    // Order counts too: the same states in another order fail at the first position that differs.
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (!SameState(stored[i], expected[i]))
            throw std::runtime_error("combination " + std::to_string(index) +
                                     " holds a stale state of layer " + std::to_string(expected[i].layer));
    }
}

} // namespace Benchmarks
