#include "LayerCombinationStore.hpp"

#include "AttributeRecords.hpp"
#include "Errors.hpp"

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

} // namespace

// Every combination the host delivers is listed, none skipped; a failed enumeration lists none, so that no
// caller ever shows part of the project's combinations as if they were all.
GS::Array<LayerCombination> GetLayerCombinations() {
    GS::Array<LayerCombination> combinations;
    const GSErrCode result = HostEnumerateAttributes(API_LayerCombID, [&combinations](API_Attribute& record) {
        combinations.Push(LayerCombination{record.header.index, *record.header.uniStringNamePtr});
    });
    if (result != NoError)
        throw LCError();
    combinations.Sort([](const LayerCombination& a, const LayerCombination& b) { return a.name < b.name; });
    return combinations;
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

    LayerStatTable layerStates;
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

GSErrCode CreateLayerCombination(GS::UniString name) {
    API_Attribute combination = ZeroedAttribute(API_LayerCombID);
    combination.header.uniStringNamePtr = &name;

    LayerStatTable layerStates;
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
