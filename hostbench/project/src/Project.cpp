/*
 * Keeps layers and layer combinations in two vectors ascending by index, with a name index beside
 * each. User edits and loading throw Error when they refuse something, whereas the host's calls
 * return a GSErrCode. New attributes take their index from a counter that has to stay above those
 * in use, so appending keeps the order that the binary searches need. A combination's states are
 * sorted by layer as well, which lets ApplyStates write them to the layers in one walk. A change
 * of name must reach the name index too, and edits call Changed.
 */
#include <Bench/Project.hpp>

#include <Bench/Abbreviated.hpp>
#include <Bench/Error.hpp>
#include <Bench/Quoted.hpp>

#include <algorithm>
#include <utility>

namespace Bench {

namespace {

// Needs the vector ascending by index and gives end() for an index that is not there. The iterator
// serves callers that erase as well as those that change.
template <class Attribute>
auto FindByIndex(std::vector<Attribute>& attributes, API_AttributeIndex index) {
    const auto found = std::lower_bound(attributes.begin(), attributes.end(), index,
                                        [](const Attribute& a, API_AttributeIndex i) { return a.index < i; });
    return found != attributes.end() && found->index == index ? found : attributes.end();
}

// The pointer lasts only until the vector is next added to or erased from.
template <class Attribute>
const Attribute* FindConstByIndex(const std::vector<Attribute>& attributes, API_AttributeIndex index) {
    const auto found = std::lower_bound(attributes.begin(), attributes.end(), index,
                                        [](const Attribute& a, API_AttributeIndex i) { return a.index < i; });
    return found != attributes.end() && found->index == index ? &*found : nullptr;
}

// Goes from name to index to attribute. `except` is the attribute being renamed, which may keep
// its own name; callers with nothing to leave out pass 0, which is no valid index.
template <class Attribute>
const Attribute* FindByName(const std::vector<Attribute>& attributes, const NameIndex& names,
                            const GS::UniString& name, API_AttributeIndex except) {
    const API_AttributeIndex index = names.Find(name);
    return index != 0 && index != except ? FindConstByIndex(attributes, index) : nullptr;
}

// `what` is "a layer" or "a layer combination".
template <class Attribute>
[[noreturn]] void ThrowNameInUse(const char* what, const Attribute& other) {
    throw Error(std::string(what) + " named " + Quoted(Abbreviated(other.name.ToUtf8())) +
                " exists already (index " + std::to_string(other.index) + ")");
}

// Inserts keeping the vector ascending by index.
template <class Attribute>
void InsertByIndex(std::vector<Attribute>& attributes, Attribute attribute) {
    // Among 1, 5 and 9, an attribute with index 7 goes before 9. The callers have already refused
    // an index in use.
    const auto place = std::lower_bound(attributes.begin(), attributes.end(), attribute.index,
                                        [](const Attribute& a, API_AttributeIndex i) { return a.index < i; });
    attributes.insert(place, std::move(attribute));
}

} // namespace

// Relies on the order that NormalizeStates gives. Null means that the combination says nothing
// about the layer.
const API_LayerStat* LayerCombination::FindState(API_AttributeIndex layer) const {
    const auto found =
        std::lower_bound(states.begin(), states.end(), layer,
                         [](const LayerState& s, API_AttributeIndex i) { return s.layer < i; });
    return found != states.end() && found->layer == layer ? &found->stat : nullptr;
}

// A state holds just the low 16 bits of a layer's flags: 0x00011001 becomes 0x1001. ApplyStates
// leaves the upper half of the layer's word alone to match.
API_LayerStat StateOf(const Layer& layer) {
    return API_LayerStat{static_cast<UInt16>(layer.flags & 0xFFFFu), 0, layer.intersectionGroup};
}

// Gives ascending order with one state per layer. The sort is stable, so the state given first for
// a layer stays: 3 (hidden), 1, 3 (locked) becomes 1, 3 (hidden).
std::vector<LayerState> NormalizeStates(std::vector<LayerState> states) {
    std::stable_sort(states.begin(), states.end(),
                     [](const LayerState& a, const LayerState& b) { return a.layer < b.layer; });
    states.erase(std::unique(states.begin(), states.end(),
                             [](const LayerState& a, const LayerState& b) { return a.layer == b.layer; }),
                 states.end());
    return states;
}

// ----- Reading

const Layer* Project::FindLayer(API_AttributeIndex index) const {
    return FindConstByIndex(layers, index);
}

const Layer* Project::FindLayer(const GS::UniString& name) const {
    return FindByName(layers, layerNames, name, 0);
}

const LayerCombination* Project::FindCombination(API_AttributeIndex index) const {
    return FindConstByIndex(combinations, index);
}

const LayerCombination* Project::FindCombination(const GS::UniString& name) const {
    return FindByName(combinations, combinationNames, name, 0);
}

// Needs no sorting, since the layers are ascending by index themselves.
std::vector<LayerState> Project::CurrentLayerStates() const {
    std::vector<LayerState> states;
    states.reserve(layers.size());
    for (const Layer& layer : layers)
        states.push_back(LayerState{layer.index, StateOf(layer)});
    return states;
}

// ----- Helpers

Layer* Project::FindLayerToChange(API_AttributeIndex index) {
    const auto found = FindByIndex(layers, index);
    if (found == layers.end())
        throw Error("no layer with index " + std::to_string(index));
    return &*found;
}

LayerCombination* Project::FindCombinationToChange(API_AttributeIndex index) {
    const auto found = FindByIndex(combinations, index);
    if (found == combinations.end())
        throw Error("no layer combination with index " + std::to_string(index));
    return &*found;
}

bool Project::LayerNameInUse(const GS::UniString& name, API_AttributeIndex except) const {
    return FindByName(layers, layerNames, name, except) != nullptr;
}

// duplicateNamesAllowed lifts the rule for CreateCombination and ModifyCombination.
// RequireFreeCombinationName, which user edits and loading go through, does not look at it.
bool Project::CombinationNameInUse(const GS::UniString& name, API_AttributeIndex except) const {
    return !duplicateNamesAllowed && FindByName(combinations, combinationNames, name, except) != nullptr;
}

void Project::RequireFreeLayerName(const GS::UniString& name, API_AttributeIndex except) const {
    if (name.IsEmpty())
        throw Error("a layer needs a name");
    if (const Layer* other = FindByName(layers, layerNames, name, except))
        ThrowNameInUse("a layer", *other);
}

void Project::RequireFreeCombinationName(const GS::UniString& name, API_AttributeIndex except) const {
    if (name.IsEmpty())
        throw Error("a layer combination needs a name");
    if (const LayerCombination* other = FindByName(combinations, combinationNames, name, except))
        ThrowNameInUse("a layer combination", *other);
}

// The counter stands at MaxAttributeIndex + 1 once the last index is given: a value it may hold
// but not hand out.
void Project::RequireIndexLeft(API_AttributeIndex next, const char* what) {
    if (next > MaxAttributeIndex)
        throw Error(std::string("no ") + what + " index is left: the last one, " +
                    std::to_string(MaxAttributeIndex) + ", is given");
}

// Normalizes first, so of several missing layers the error names the one with the lowest index.
std::vector<LayerState> Project::KeepExistingLayers(std::vector<LayerState> states) const {
    states = NormalizeStates(std::move(states));
    for (const LayerState& state : states) {
        if (FindLayer(state.layer) == nullptr)
            throw Error("no layer with index " + std::to_string(state.layer));
    }
    return states;
}

void Project::ApplyStates(std::span<const LayerState> states) {
    // Both are ascending by layer index: one walk applies them all.
    auto layer = layers.begin();
    // A state whose layer does not exist is passed over, and a layer without a state keeps its
    // flags and group. Once the layers run out, no later state can match either.
    for (const LayerState& state : states) {
        while (layer != layers.end() && layer->index < state.layer)
            ++layer;
        if (layer == layers.end())
            break;
        if (layer->index == state.layer) {
            // Replaces the low half of the word and keeps the upper: 0x00011001 with state flags
            // 0x0002 gives 0x00010002.
            layer->flags = (layer->flags & 0xFFFF0000u) | state.stat.flags;
            layer->intersectionGroup = state.stat.intersectionGroup;
        }
    }
}

// ----- Edits as a user makes them

API_AttributeIndex Project::AddLayer(const GS::UniString& name, GSFlags flags, Int32 intersectionGroup) {
    RequireFreeLayerName(name, 0);
    return AppendLayer(name, flags, intersectionGroup);
}

void Project::RenameLayer(API_AttributeIndex index, const GS::UniString& name) {
    Layer* layer = FindLayerToChange(index);
    RequireFreeLayerName(name, index);
    // The old entry goes before the new one is set: when both names fold to the same key, removing
    // it afterwards would erase the new entry.
    layerNames.Remove(layer->name, index);
    layer->name = name;
    layerNames.Set(name, index);
    Changed();
}

void Project::DeleteLayer(API_AttributeIndex index) {
    // The name is read while the layer still exists. An unknown index throws here, before anything
    // has changed.
    layerNames.Remove(FindLayerToChange(index)->name, index);
    // nextLayerIndex stays as it is, so the next layer added does not reuse the deleted index.
    layers.erase(FindByIndex(layers, index));
    for (LayerCombination& combination : combinations) {
        const auto state = std::find_if(combination.states.begin(), combination.states.end(),
                                        [index](const LayerState& s) { return s.layer == index; });
        if (state != combination.states.end()) {
            combination.states.erase(state);
            // layerCount need not equal the number of states, as CreateCombination stores what it
            // is given. So it is lowered on its own and stops at 0.
            combination.layerCount = std::max(0, combination.layerCount - 1);
        }
    }
    Changed();
}

void Project::SetLayerFlags(API_AttributeIndex index, GSFlags flags) {
    FindLayerToChange(index)->flags = flags;
    Changed();
}

void Project::SetLayerGroup(API_AttributeIndex index, Int32 intersectionGroup) {
    FindLayerToChange(index)->intersectionGroup = intersectionGroup;
    Changed();
}

API_AttributeIndex Project::AddCombination(const GS::UniString& name, std::vector<LayerState> states,
                                           GSFlags flags) {
    RequireFreeCombinationName(name, 0);
    // Name and states are both checked before anything is added, so a refusal leaves the project
    // as it was.
    states = KeepExistingLayers(std::move(states));
    const API_AttributeIndex index = AppendCombination(name, std::move(states));
    // AppendCombination takes no flags, so they are set on the stored combination, found by its
    // new index.
    FindCombinationToChange(index)->flags = flags;
    return index;
}

API_AttributeIndex Project::AddCombinationFromLayers(const GS::UniString& name) {
    return AddCombination(name, CurrentLayerStates());
}

void Project::RenameCombination(API_AttributeIndex index, const GS::UniString& name) {
    LayerCombination* combination = FindCombinationToChange(index);
    RequireFreeCombinationName(name, index);
    // Remove comes before Set for the same reason as in RenameLayer.
    combinationNames.Remove(combination->name, index);
    combination->name = name;
    combinationNames.Set(name, index);
    Changed();
}

void Project::DeleteCombination(API_AttributeIndex index) {
    combinationNames.Remove(FindCombinationToChange(index)->name, index);
    combinations.erase(FindByIndex(combinations, index));
    // 0 means that no combination is current. The layers keep the flags and groups they have.
    if (current == index)
        current = 0;
    Changed();
}

void Project::SetCombinationStates(API_AttributeIndex index, std::vector<LayerState> states) {
    LayerCombination* combination = FindCombinationToChange(index);
    // An unknown layer throws before the assignment, so the old states survive.
    combination->states = KeepExistingLayers(std::move(states));
    // Counted after duplicates are dropped: three states given for two layers make 2.
    combination->layerCount = static_cast<Int32>(combination->states.size());
    Changed();
}

void Project::MakeCurrent(API_AttributeIndex index) {
    if (index == 0) {
        current = 0;
        Changed();
        return;
    }
    // Called for its exception alone: SetCurrent would report an unknown index by its return
    // value, which is not looked at here.
    FindCombinationToChange(index);
    SetCurrent(index);
}

void Project::SetShared(bool isShared) {
    shared = isShared;
    Changed();
}

void Project::SetReserved(API_AttributeIndex combination, bool isReserved) {
    FindCombinationToChange(combination)->reserved = isReserved;
    Changed();
}

// ----- Loading a saved project

void Project::InsertLayer(Layer layer) {
    if (layer.index <= 0 || layer.index > MaxAttributeIndex)
        throw Error("a layer's index must be from 1 to " + std::to_string(MaxAttributeIndex) + ", not " +
                    std::to_string(layer.index));
    if (FindLayer(layer.index) != nullptr)
        throw Error("two layers have the index " + std::to_string(layer.index));
    RequireFreeLayerName(layer.name, 0);
    // Keeps the counter above loaded indices: with the counter at 5, index 20 moves it to 21,
    // while index 3 leaves it at 5.
    nextLayerIndex = std::max(nextLayerIndex, layer.index + 1);
    // The name is read before the layer is moved into the vector.
    layerNames.Set(layer.name, layer.index);
    InsertByIndex(layers, std::move(layer));
    Changed();
}

void Project::InsertCombination(LayerCombination combination) {
    if (combination.index <= 0 || combination.index > MaxAttributeIndex)
        throw Error("a layer combination's index must be from 1 to " + std::to_string(MaxAttributeIndex) +
                    ", not " + std::to_string(combination.index));
    if (FindCombination(combination.index) != nullptr)
        throw Error("two layer combinations have the index " + std::to_string(combination.index));
    RequireFreeCombinationName(combination.name, 0);
    // Layers must be inserted before the combinations that refer to them, or this throws.
    // layerCount stays as given.
    combination.states = KeepExistingLayers(std::move(combination.states));
    nextCombinationIndex = std::max(nextCombinationIndex, combination.index + 1);
    combinationNames.Set(combination.name, combination.index);
    InsertByIndex(combinations, std::move(combination));
    Changed();
}

void Project::RestoreCurrent(API_AttributeIndex index) {
    // Index 0 is let through, for a project without a current combination. Unlike SetCurrent, this
    // does not apply the states to the layers.
    if (index != 0)
        FindCombinationToChange(index);
    current = index;
    Changed();
}

void Project::SetNextIndices(API_AttributeIndex nextLayer, API_AttributeIndex nextCombination) {
    // The last element has the highest index, so layers 1, 4 and 7 require at least 8.
    const API_AttributeIndex lowestLayer = layers.empty() ? 1 : layers.back().index + 1;
    const API_AttributeIndex lowestCombination = combinations.empty() ? 1 : combinations.back().index + 1;
    if (nextLayer < lowestLayer)
        throw Error("the next layer index must be at least " + std::to_string(lowestLayer));
    if (nextCombination < lowestCombination)
        throw Error("the next layer combination index must be at least " + std::to_string(lowestCombination));
    // One above the maximum is accepted and means that no index is left. The checks all come
    // before the assignments, so a refusal changes neither counter.
    if (nextLayer > MaxAttributeIndex + 1 || nextCombination > MaxAttributeIndex + 1)
        throw Error("the next index must be at most " + std::to_string(MaxAttributeIndex + 1));
    nextLayerIndex = nextLayer;
    nextCombinationIndex = nextCombination;
    Changed();
}

// ----- The host's semantics

GSErrCode Project::CreateCombination(const GS::UniString& name, GSFlags flags, Int32 layerCount,
                                     std::vector<LayerState> states, API_AttributeIndex* newIndex) {
    if (name.IsEmpty() || newIndex == nullptr)
        return APIERR_BADPARS;
    if (CombinationNameInUse(name, 0))
        return APIERR_NAMEINUSE;
    // Tested here so that running out of indices comes back as a code and not as the exception
    // AppendCombination would throw.
    if (nextCombinationIndex > MaxAttributeIndex)
        return APIERR_BADINDEX;
    LayerCombination combination;
    combination.index = nextCombinationIndex;
    combination.name = name;
    combination.flags = flags;
    // Stored as the caller gives it, even if it differs from the number of states;
    // AppendCombination counts them instead.
    combination.layerCount = layerCount;
    combination.states = NormalizeStates(std::move(states));
    combinationNames.Set(name, combination.index);
    combinations.push_back(std::move(combination));
    *newIndex = nextCombinationIndex++;
    Changed();
    return NoError;
}

// A null name or null states leave that part as it is, while flags and layerCount are replaced on
// success. The states are moved out of the caller's vector.
GSErrCode Project::ModifyCombination(API_AttributeIndex index, const GS::UniString* name, GSFlags flags,
                                     Int32 layerCount, std::vector<LayerState>* states) {
    const auto combination = FindByIndex(combinations, index);
    if (combination == combinations.end())
        return APIERR_BADINDEX;
    // In a shared project a combination must be reserved before it can be modified. The order of
    // the checks decides the code: unreserved with an empty name gives APIERR_NOTRESERVED.
    if (shared && !combination->reserved)
        return APIERR_NOTRESERVED;
    if (name != nullptr && name->IsEmpty())
        return APIERR_BADPARS;
    if (name != nullptr && CombinationNameInUse(*name, index))
        return APIERR_NAMEINUSE;
    // The name is the one step that can fail now (out of memory); it goes first so a failure leaves all
    // alone.
    if (name != nullptr) {
        combinationNames.Remove(combination->name, index);
        combination->name = *name;
        combinationNames.Set(*name, index);
    }
    combination->flags = flags;
    combination->layerCount = layerCount;
    if (states != nullptr)
        combination->states = NormalizeStates(std::move(*states));
    Changed();
    return NoError;
}

GSErrCode Project::CreateLayer(const GS::UniString& name, GSFlags flags, Int32 intersectionGroup,
                               API_AttributeIndex* newIndex) {
    if (name.IsEmpty() || newIndex == nullptr)
        return APIERR_BADPARS;
    if (LayerNameInUse(name, 0))
        return APIERR_NAMEINUSE;
    // The same condition would make AppendLayer throw; testing it first turns that into a code.
    if (nextLayerIndex > MaxAttributeIndex)
        return APIERR_BADINDEX;
    *newIndex = AppendLayer(name, flags, intersectionGroup);
    return NoError;
}

GSErrCode Project::ModifyLayer(API_AttributeIndex index, const GS::UniString* name, GSFlags flags,
                               Int32 intersectionGroup) {
    const auto layer = FindByIndex(layers, index);
    if (layer == layers.end())
        return APIERR_BADINDEX;
    if (name != nullptr && name->IsEmpty())
        return APIERR_BADPARS;
    if (name != nullptr && LayerNameInUse(*name, index))
        return APIERR_NAMEINUSE;
    if (name != nullptr) {
        layerNames.Remove(layer->name, index);
        layer->name = *name;
        layerNames.Set(*name, index);
    }
    // Replaces the whole flag word, upper half included, unlike ApplyStates.
    layer->flags = flags;
    layer->intersectionGroup = intersectionGroup;
    Changed();
    return NoError;
}

GSErrCode Project::SetCurrent(API_AttributeIndex index) {
    // Index 0 finds nothing and gives APIERR_BADINDEX; MakeCurrent handles 0 itself.
    const LayerCombination* combination = FindCombination(index);
    if (combination == nullptr)
        return APIERR_BADINDEX;
    current = index;
    ApplyStates(combination->states);
    Changed();
    return NoError;
}

// ----- Adding

API_AttributeIndex Project::AppendLayer(GS::UniString name, GSFlags flags, Int32 intersectionGroup) {
    RequireIndexLeft(nextLayerIndex, "layer");
    // The name index reads the name before it is moved into the layer.
    layerNames.Set(name, nextLayerIndex);
    layers.push_back(Layer{nextLayerIndex, std::move(name), flags, intersectionGroup});
    Changed();
    // Returns the index just used and then moves the counter on, so the layer must be built with
    // the old value first.
    return nextLayerIndex++;
}

API_AttributeIndex Project::AppendCombination(GS::UniString name, std::vector<LayerState> states) {
    RequireIndexLeft(nextCombinationIndex, "layer combination");
    combinationNames.Set(name, nextCombinationIndex);
    LayerCombination combination;
    combination.index = nextCombinationIndex;
    combination.name = std::move(name);
    // For states that AddCombination has already normalized this changes nothing. The count below
    // relies on duplicates being gone.
    combination.states = NormalizeStates(std::move(states));
    combination.layerCount = static_cast<Int32>(combination.states.size());
    combinations.push_back(std::move(combination));
    Changed();
    return nextCombinationIndex++;
}

} // namespace Bench
