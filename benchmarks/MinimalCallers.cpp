/*
 * Makes the store, the create and the palette refresh directly through the host's service table.
 * Store and create share one pattern: a Write ties an empty layer table to a zeroed record, an
 * enumeration fills the table through a callback, and the record is written and made current. The
 * palette list instead fetches the combinations, sorts them and touches its rows only when they
 * differ from the copy it keeps. Each sequence returns at the first code that is not NoError.
 */
#include "MinimalCallers.hpp"

#include <GSRoot/HashTable.hpp>

#include <cstring>

namespace Benchmarks {

namespace {

using LayerStatTable = GS::HashTable<API_AttributeIndex, API_LayerStat>;

constexpr Int16 PaletteResource = 31000;
constexpr Int16 ListItem = 2;
constexpr Int16 LastRow = -1;
constexpr Int16 NameField = 1;
// Not the add-on's palette: the host knows a palette by its guid.
constexpr const char* PaletteGuidText = "0B3F6A52-7C1D-4E8A-9F20-5D6E7A8B9C01";

// A layer combination's record with nothing in it but its type, and the definitions of a write that carry
// `table` and nothing else.
struct Write {
    // Only the table's address is kept, so the table may be filled after this but must outlive the
    // write.
    explicit Write(LayerStatTable& table) {
        std::memset(&record, 0, sizeof record);
        std::memset(&definitions, 0, sizeof definitions);
        record.header.typeID = API_LayerCombID;
        definitions.layerStats = &table;
    }

    API_Attribute record;
    API_AttributeDefExt definitions;
};

// The host's callbacks are C functions: nothing may leave them, a failure stops the enumeration.
GSErrCode AddLayerState(API_Attribute* layer, void* table) noexcept {
    // The function is noexcept, so an exception escaping from Add would end the process; it
    // becomes an error code instead.
    try {
        // Only the low 16 bits of the flags are kept: 0x10004 is stored as 4.
        static_cast<LayerStatTable*>(table)->Add(
            layer->header.index, API_LayerStat{static_cast<UInt16>(layer->header.flags & 0xFFFFu), 0,
                                               layer->layer.intersectionGroup});
    } catch (...) {
        return APIERR_BADPARS;
    }
    return NoError;
}

template <class Listed>
GSErrCode AddListed(API_Attribute* combination, void* listed) noexcept {
    try {
        // Copies the name into the entry, so the list does not depend on the host's string after
        // the callback returns.
        static_cast<GS::Array<Listed>*>(listed)->Push(
            Listed{combination->header.index, *combination->header.uniStringNamePtr});
    } catch (...) {
        return APIERR_BADPARS;
    }
    return NoError;
}

} // namespace

GSErrCode MinimalStore(const API_ServiceTable& host, API_AttributeIndex index) {
    LayerStatTable table;
    Write write(table);
    write.record.header.index = index;
    GSErrCode result = host.getAttribute(&write.record);
    if (result != NoError)
        return result;
    result = host.enumerateAttributes(API_LayerID, &AddLayerState, &table);
    if (result != NoError)
        return result;
    result = host.modifyAttribute(&write.record, &write.definitions);
    if (result != NoError)
        return result;
    // Reached only after a successful write, so a failed store leaves the current combination
    // alone.
    return host.setCurrentLayerCombination(&index);
}

GSErrCode MinimalCreate(const API_ServiceTable& host, GS::UniString name) {
    LayerStatTable table;
    Write write(table);
    // Points at the by-value parameter, which lives until the function returns.
    write.record.header.uniStringNamePtr = &name;
    GSErrCode result = host.enumerateAttributes(API_LayerID, &AddLayerState, &table);
    if (result != NoError)
        return result;
    // Has to follow the enumeration, since the table is empty before it.
    write.record.layerComb.layerCount = static_cast<Int32>(table.GetSize());
    result = host.createAttribute(&write.record, &write.definitions);
    if (result != NoError)
        return result;
    // The index started as zero; this relies on the create call having put the new one into the
    // record.
    return host.setCurrentLayerCombination(&write.record.header.index);
}

MinimalPaletteList::MinimalPaletteList(GSResModule addOnResources)
    : palette(addOnResources, PaletteResource, addOnResources, GS::Guid(PaletteGuidText)),
      list(palette, ListItem) {
    list.SetTabFieldCount(1);
}

GSErrCode MinimalPaletteList::Refresh(const API_ServiceTable& host) {
    GS::Array<Listed> fetched;
    // Fetching into a local array leaves the copy and the rows as they were when the enumeration
    // fails.
    const GSErrCode result = host.enumerateAttributes(API_LayerCombID, &AddListed<Listed>, &fetched);
    if (result != NoError)
        return result;
    fetched.Sort([](const Listed& a, const Listed& b) { return a.name < b.name; });
    // Different sizes skip the loop, so no position is read past the shorter list. With equal
    // sizes the first mismatch ends it: a combination renamed under the same index still forces a
    // rebuild.
    bool same = fetched.GetSize() == shown.GetSize();
    for (UInt32 position = 0; same && position < fetched.GetSize(); ++position)
        same = fetched[position].index == shown[position].index &&
               fetched[position].name == shown[position].name;
    if (same)
        return NoError;
    list.DeleteItem(0);
    shown = std::move(fetched);
    for (const Listed& combination : shown) {
        list.AppendItem();
        // LastRow addresses the row just appended, so the rows keep the sorted order.
        list.SetTabItemText(LastRow, NameField, combination.name);
    }
    return NoError;
}

} // namespace Benchmarks
