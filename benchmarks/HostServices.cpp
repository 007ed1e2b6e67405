/*
 * Each service is reached through a function pointer in the service table, and Require turns an
 * answer other than NoError into an exception. The enumerations hand the host a plain function
 * plus an untyped pointer to the destination; the function casts that pointer back and reports its
 * own failures as error codes. Modify and Create wrap the caller's layer states in a definitions
 * block that lives only for the call. ProbeServiceTable finds the table that a HostServices object
 * is built on.
 */
#include "HostServices.hpp"

#include "MeasuringHost.hpp"

#include <cstring>
#include <dlfcn.h>
#include <stdexcept>
#include <string>

namespace Benchmarks {

namespace {

void Require(GSErrCode result, const char* service) {
    if (result != NoError)
        throw std::runtime_error(std::string(service) + " answered " + std::to_string(result));
}

API_LayerStat StateOf(const API_Attribute& layer) noexcept {
    // Only the low 16 bits of the flags fit the state: 0x00012003 is stored as 0x2003.
    return API_LayerStat{static_cast<UInt16>(layer.header.flags & 0xFFFFu), 0, layer.layer.intersectionGroup};
}

// The enumeration callbacks are C functions: nothing may leave them; a failure stops the enumeration.
GSErrCode AddToTable(API_Attribute* layer, void* userData) noexcept {
    try {
        static_cast<API_LayerStatTable*>(userData)->Add(layer->header.index, StateOf(*layer));
    } catch (...) {
        return APIERR_BADPARS;
    }
    return NoError;
}

struct RecordCursor {
    LayerRecord* next;
    LayerRecord* end;
};

GSErrCode WriteRecord(API_Attribute* layer, void* userData) noexcept {
    auto* cursor = static_cast<RecordCursor*>(userData);
    // A full destination is refused before anything is written. With 3 records, a fourth layer
    // ends in an error; with fewer layers than records, the surplus records keep their old
    // contents.
    if (cursor->next == cursor->end)
        return APIERR_BADPARS;
    *cursor->next++ = LayerRecord{layer->header.index, StateOf(*layer)};
    return NoError;
}

GSErrCode CopyCombination(API_Attribute* combination, void* userData) noexcept {
    try {
        static_cast<std::vector<FetchedCombination>*>(userData)->push_back(
            FetchedCombination{combination->header.index, *combination->header.uniStringNamePtr});
    } catch (...) {
        return APIERR_BADPARS;
    }
    return NoError;
}

// The result points at `states` without copying it, so the table must outlive each use of the
// definitions. Zeroing first leaves the other members null instead of indeterminate.
API_AttributeDefExt DefinitionsFor(API_LayerStatTable& states) {
    API_AttributeDefExt definitions;
    std::memset(&definitions, 0, sizeof definitions);
    definitions.layerStats = &states;
    return definitions;
}

} // namespace

void HostServices::EnumerateLayersInto(API_LayerStatTable& states) const {
    Require(table.enumerateAttributes(API_LayerID, &AddToTable, &states), "enumerateAttributes");
}

void HostServices::EnumerateLayersInto(std::vector<LayerRecord>& records) const {
    // The end comes from size(), not capacity(), so the caller must resize the vector beforehand;
    // reserving alone leaves no room for even one layer.
    RecordCursor cursor{records.data(), records.data() + records.size()};
    Require(table.enumerateAttributes(API_LayerID, &WriteRecord, &cursor), "enumerateAttributes");
}

void HostServices::EnumerateCombinationsInto(std::vector<FetchedCombination>& combinations) const {
    // Results are appended, so a vector used again must be cleared first, and entries copied
    // before a failure stay in it.
    Require(table.enumerateAttributes(API_LayerCombID, &CopyCombination, &combinations),
            "enumerateAttributes");
}

void HostServices::Modify(API_Attribute& combination, API_LayerStatTable& states) const {
    API_AttributeDefExt definitions = DefinitionsFor(states);
    Require(table.modifyAttribute(&combination, &definitions), "modifyAttribute");
}

API_AttributeIndex HostServices::Create(GS::UniString& name, API_LayerStatTable& states) const {
    API_Attribute combination;
    std::memset(&combination, 0, sizeof combination);
    combination.header.typeID = API_LayerCombID;
    combination.header.uniStringNamePtr = &name;
    // The count is taken from the table itself, so record and table cannot disagree about how many
    // layers are passed.
    combination.layerComb.layerCount = static_cast<Int32>(states.GetSize());
    API_AttributeDefExt definitions = DefinitionsFor(states);
    Require(table.createAttribute(&combination, &definitions), "createAttribute");
    // The index was zeroed above and is read back from the record after the service has run.
    return combination.header.index;
}

void HostServices::MakeCurrent(API_AttributeIndex index) const {
    Require(table.setCurrentLayerCombination(&index), "setCurrentLayerCombination");
}

API_Attribute HostServices::ReadCombination(API_AttributeIndex index) const {
    API_Attribute combination;
    std::memset(&combination, 0, sizeof combination);
    combination.header.typeID = API_LayerCombID;
    combination.header.index = index;
    Require(table.getAttribute(&combination), "getAttribute");
    return combination;
}

const API_ServiceTable& ProbeServiceTable() {
    const std::string path = NextToExecutable(TableProbeFile).string();
    // RTLD_NOLOAD yields a handle only if the module is already in the process. Loading it here
    // instead would give a probe that no host had handed a table.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        throw std::runtime_error("the probe " + path + " is not loaded");
    using TableProc = const API_ServiceTable*();
    auto* tableOf = reinterpret_cast<TableProc*>(dlsym(handle, "ServiceTableProbeTable"));
    // The host holds its own reference to the probe; this one only looked.
    dlclose(handle);
    if (tableOf == nullptr)
        throw std::runtime_error("the probe " + path + " exports no ServiceTableProbeTable");
    const API_ServiceTable& table = *tableOf();
    // The size is compared before any service pointer is used, so a table whose size differs from
    // the struct compiled here is rejected.
    if (table.tableSize != sizeof(API_ServiceTable))
        throw std::runtime_error("the probe " + path + " was handed no service table");
    return table;
}

} // namespace Benchmarks
