#include "LayerCombinationStore.hpp"

#include "AttributeRecords.hpp"
#include "Errors.hpp"

#include <GSRoot/CollationOrder.hpp>

#include <algorithm>

namespace {

// A layer state holds 16 bits of flags: the low half of the layer's flag word is kept as it is, no bit
// tested or masked, so that bits this add-on does not know of survive a store; the high half has no place
// in a layer state.
API_LayerStat StateOf(const API_Attribute& layer) {
    API_LayerStat state;
    state.flags = static_cast<UInt16>(layer.header.flags & 0xFFFFu);
    state.filler = 0;
    state.intersectionGroup = layer.layer.intersectionGroup;
    return state;
}

// A combination's stored count of layer entries is what its last store or create wrote down: the number of
// layers then, and the best guess of their number now. A count no project reaches is no guess.
UInt32 SizeHintFrom(Int32 storedCount) {
    constexpr Int32 largestHint = 1 << 22;
    return storedCount > 0 && storedCount <= largestHint ? static_cast<UInt32>(storedCount) : 0;
}

} // namespace

GS::Array<LayerCombination> GetLayerCombinations() {
    GS::Array<LayerCombination> combinations = FetchLayerCombinations();
    SortByName(combinations);
    return combinations;
}

GS::Array<LayerCombination> FetchLayerCombinations(UInt32 expectedCount) {
    GS::Array<LayerCombination> combinations;
    combinations.Reserve(expectedCount);
    const GSErrCode result = HostEnumerateAttributes(API_LayerCombID, [&combinations](API_Attribute& record) {
        combinations.Push(LayerCombination{record.header.index, *record.header.uniStringNamePtr,
                                           record.layerComb.layerCount});
    });
    if (result != NoError)
        throw LCError();
    return combinations;
}

// The host's library orders many names at once far faster than a sort that compares them pair by pair, in
// the same order.
void SortByName(GS::Array<LayerCombination>& combinations) {
    GS::SortByCollation(combinations, [](const LayerCombination& combination) -> const GS::UniString& {
        return combination.name;
    });
}

GSErrCode CollectLayerStates(LayerStatTable& table) {
    return HostEnumerateAttributes(
        API_LayerID, [&table](API_Attribute& layer) { table.Add(layer.header.index, StateOf(layer)); });
}

GSErrCode StoreLayerStates(API_AttributeIndex index) {
    // The name is not asked for: a null name pointer also makes the write keep the name as it is.
    API_Attribute combination = ZeroedAttribute(API_LayerCombID);
    combination.header.index = index;
    GSErrCode result = HostGetAttribute(&combination);
    if (result != NoError)
        return result;

    LayerStatTable layerStates(SizeHintFrom(combination.layerComb.layerCount));
    result = CollectLayerStates(layerStates);
    if (result != NoError)
        return result;

    // The record goes back exactly as read, its stored count of layer entries included: only the states
    // are new.
    API_AttributeDefExt definitions = DefinitionsFor(layerStates);
    result = HostModifyAttribute(&combination, &definitions);
    if (result != NoError)
        return result;

    return HostSetCurrentLayerCombination(&index);
}

UInt32 ExpectedLayerCount(const GS::Array<LayerCombination>& combinations) {
    UInt32 expected = 0;
    for (const LayerCombination& combination : combinations)
        expected = std::max(expected, SizeHintFrom(combination.storedLayerCount));
    return expected;
}

GSErrCode CreateLayerCombination(GS::UniString name, UInt32 expectedLayers) {
    API_Attribute combination = ZeroedAttribute(API_LayerCombID);
    combination.header.uniStringNamePtr = &name;

    LayerStatTable layerStates(expectedLayers);
    GSErrCode result = CollectLayerStates(layerStates);
    if (result != NoError)
        return result;
    combination.layerComb.layerCount = static_cast<Int32>(layerStates.GetSize());

    API_AttributeDefExt definitions = DefinitionsFor(layerStates);
    result = HostCreateAttribute(&combination, &definitions);
    if (result != NoError)
        return result;

    // The host has written the new combination's index into the header.
    return HostSetCurrentLayerCombination(&combination.header.index);
}
