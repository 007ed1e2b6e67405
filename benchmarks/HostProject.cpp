/*
 * Keeps a project's layers and layer combinations in two vectors, finding a layer by its position
 * and a combination by binary search on its index. A combination holds its own copies of layer
 * states, which MakeCurrent writes back to the layers. Later changes to layers do not reach those
 * copies, so MakeStoredStatesStale before a store and DifferenceFromCurrent after it show whether
 * the store wrote.
 */
#include "HostProject.hpp"

#include <algorithm>
#include <utility>

namespace Benchmarks {

namespace {

// The tests are independent, so flags combine: layer 77 is hidden and locked, and layer 1001 has
// all three flags.
GSFlags FlagsOfLayer(UInt32 number) {
    GSFlags flags = 0;
    if (number % 7 == 0)
        flags |= API_LayerFlag_Hidden;
    if (number % 11 == 0)
        flags |= API_LayerFlag_Locked;
    if (number % 13 == 0)
        flags |= API_LayerFlag_Wireframe;
    return flags;
}

// The combination of `index` in a vector ascending by index, or null.
template <class Combinations>
auto Find(Combinations& combinations, API_AttributeIndex index) -> decltype(&combinations.front()) {
    // The return type follows the vector's constness, so both FindCombination overloads share this
    // search.
    const auto found =
        std::lower_bound(combinations.begin(), combinations.end(), index,
                         [](const HostCombination& c, API_AttributeIndex i) { return c.index < i; });
    // The search stops at the first index not below the one asked for: with 1 and 3 left after a
    // deletion, 2 lands on 3, hence the equality test.
    return found != combinations.end() && found->index == index ? &*found : nullptr;
}

bool SameStat(const API_LayerStat& a, const API_LayerStat& b) {
    return a.flags == b.flags && a.filler == b.filler && a.intersectionGroup == b.intersectionGroup;
}

} // namespace

API_LayerStat StateOf(const HostLayer& layer) {
    return API_LayerStat{static_cast<UInt16>(layer.flags & 0xFFFFu), 0, layer.intersectionGroup};
}

HostProject::HostProject(UInt32 layerCount) {
    layers.reserve(layerCount);
    for (UInt32 number = 1; number <= layerCount; ++number)
        layers.push_back(HostLayer{GS::UniString(("Ebene " + std::to_string(number)).c_str()),
                                   FlagsOfLayer(number), static_cast<Int32>(number % 9 + 1)});
}

const HostLayer* HostProject::FindLayer(API_AttributeIndex index) const {
    // The lower bound is tested first, because a negative index would become a huge number in the
    // cast.
    return index >= 1 && static_cast<std::size_t>(index) <= layers.size()
               ? &layers[static_cast<std::size_t>(index) - 1]
               : nullptr;
}

HostCombination* HostProject::FindCombination(API_AttributeIndex index) {
    return Find(combinations, index);
}

const HostCombination* HostProject::FindCombination(API_AttributeIndex index) const {
    return Find(combinations, index);
}

bool HostProject::CombinationNameInUse(const GS::UniString& name) const {
    return std::any_of(combinations.begin(), combinations.end(),
                       [&name](const HostCombination& c) { return c.name.IsEqualIgnoringCase(name); });
}

API_AttributeIndex HostProject::AddCombination(GS::UniString name, Int32 layerCount,
                                               std::vector<StoredState> states) {
    // Indexes only grow and are not reused after a deletion, so appending keeps the ascending
    // order that Find relies on.
    combinations.push_back(
        HostCombination{nextCombinationIndex, std::move(name), 0, layerCount, std::move(states)});
    return nextCombinationIndex++;
}

API_AttributeIndex HostProject::AddCombination(GS::UniString name) {
    std::vector<StoredState> states = CurrentStates();
    // Counted before the call, since the move into the parameter could otherwise empty the vector
    // before its size is read.
    const auto count = static_cast<Int32>(states.size());
    return AddCombination(std::move(name), count, std::move(states));
}

void HostProject::DeleteCombination(API_AttributeIndex index) {
    std::erase_if(combinations, [index](const HostCombination& c) { return c.index == index; });
    // 0 means that no combination is current; real indexes start at 1.
    if (current == index)
        current = 0;
}

bool HostProject::MakeCurrent(API_AttributeIndex index) {
    const HostCombination* combination = FindCombination(index);
    if (combination == nullptr)
        return false;
    current = index;
    for (const StoredState& state : combination->states) {
        // A stored state may name a layer the project does not have; it is passed over and the
        // rest still apply.
        if (state.layer < 1 || static_cast<std::size_t>(state.layer) > layers.size())
            continue;
        HostLayer& layer = layers[static_cast<std::size_t>(state.layer) - 1];
        // Only the low 16 bits are stored, so the layer keeps its high ones: 0x00010004 with a
        // stored 0x0001 becomes 0x00010001.
        layer.flags = (layer.flags & 0xFFFF0000u) | state.stat.flags;
        layer.intersectionGroup = state.stat.intersectionGroup;
    }
    return true;
}

std::vector<StoredState> HostProject::CurrentStates() const {
    std::vector<StoredState> states;
    states.reserve(layers.size());
    for (std::size_t position = 0; position < layers.size(); ++position)
        states.push_back(
            StoredState{static_cast<API_AttributeIndex>(position + 1), StateOf(layers[position])});
    return states;
}

void HostProject::MakeStoredStatesStale() {
    // Touches layers 1, 101, 201 and so on. The flag is toggled, so a second call would undo the
    // first.
    for (std::size_t position = 0; position < layers.size(); position += 100)
        layers[position].flags ^= API_LayerFlag_Hidden;
}

std::optional<std::string> HostProject::DifferenceFromCurrent(API_AttributeIndex index) const {
    const HostCombination* combination = FindCombination(index);
    if (combination == nullptr)
        return "no layer combination " + std::to_string(index);
    const std::string which = "combination " + std::to_string(index);
    // With equal sizes, no unknown layer and no layer twice, every layer must be covered, in
    // whatever order the states come.
    if (combination->states.size() != layers.size())
        return which + " holds " + std::to_string(combination->states.size()) +
               " layer states, the project has " + std::to_string(layers.size()) + " layers";
    std::vector<bool> seen(layers.size(), false);
    for (const StoredState& state : combination->states) {
        const HostLayer* layer = FindLayer(state.layer);
        if (layer == nullptr || seen[static_cast<std::size_t>(state.layer) - 1])
            return which + " holds a state of layer " + std::to_string(state.layer) +
                   " that is no layer or twice";
        seen[static_cast<std::size_t>(state.layer) - 1] = true;
        if (!SameStat(state.stat, StateOf(*layer)))
            return which + " holds a stale state of layer " + std::to_string(state.layer);
    }
    return std::nullopt;
}

} // namespace Benchmarks
