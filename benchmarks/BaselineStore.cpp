/*
 * Stores the current layer states into a combination through the host's service table, and finds
 * that table through the loaded probe module. Store chains the steps and stops at the first
 * nonzero code; layers pass from the enumeration callback into a vector, then into the table
 * handed to the modify service. The steps share no state but the table reference, so a caller can
 * run them singly in the same order.
 */
#include "BaselineStore.hpp"

#include "MeasuringHost.hpp"

#include <cstring>
#include <dlfcn.h>
#include <stdexcept>
#include <string>

namespace Benchmarks {

namespace {

// A C callback: nothing may leave it; a vector that cannot grow stops the enumeration.
GSErrCode AppendLayer(API_Attribute* layer, void* userData) noexcept {
    auto* layers = static_cast<std::vector<EnumeratedLayer>*>(userData);
    try {
        // The mask keeps the low 16 flag bits, as many as the UInt16 cast can hold: 0x00010002 is
        // stored as 2.
        layers->push_back(EnumeratedLayer{layer->header.index,
                                          API_LayerStat{static_cast<UInt16>(layer->header.flags & 0xFFFFu), 0,
                                                        layer->layer.intersectionGroup}});
    } catch (...) {
        return APIERR_BADPARS;
    }
    return NoError;
}

} // namespace

GSErrCode BaselineStore::Store(API_AttributeIndex index) const {
    API_Attribute combination;
    GSErrCode result = ReadCombination(index, &combination);
    if (result != NoError)
        return result;
    std::vector<EnumeratedLayer> layers;
    result = EnumerateLayers(&layers);
    if (result != NoError)
        return result;
    API_LayerStatTable states = TableOf(layers);
    return WriteAndMakeCurrent(&combination, &states);
}

GSErrCode BaselineStore::ReadCombination(API_AttributeIndex index, API_Attribute* combination) const {
    // Zeroed first, so that the service sees no stack leftovers beside the type and index that
    // select the combination.
    std::memset(combination, 0, sizeof(API_Attribute));
    combination->header.typeID = API_LayerCombID;
    combination->header.index = index;
    return table.getAttribute(combination);
}

GSErrCode BaselineStore::EnumerateLayers(std::vector<EnumeratedLayer>* layers) const {
    return table.enumerateAttributes(API_LayerID, &AppendLayer, layers);
}

API_LayerStatTable BaselineStore::TableOf(const std::vector<EnumeratedLayer>& layers) {
    API_LayerStatTable states;
    for (const EnumeratedLayer& layer : layers)
        states.Add(layer.index, layer.state);
    return states;
}

GSErrCode BaselineStore::WriteAndMakeCurrent(API_Attribute* combination, API_LayerStatTable* states) const {
    API_AttributeDefExt definitions;
    std::memset(&definitions, 0, sizeof definitions);
    // Only a pointer is handed over: the caller's table must live until the modify call returns.
    definitions.layerStats = states;
    const GSErrCode result = table.modifyAttribute(combination, &definitions);
    if (result != NoError)
        return result;
    const API_AttributeIndex index = combination->header.index;
    // Comes after the modify, so a failed write returns early and leaves the project's current
    // combination alone.
    return table.setCurrentLayerCombination(&index);
}

const API_ServiceTable& ProbeServiceTable() {
    const std::string path = NextToExecutable(TableProbeFile).string();
    // RTLD_NOLOAD yields a handle only when the module is already in the process; a fresh load
    // here would give a probe that the host never handed a table.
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
    // The size doubles as the sign that the table was filled in: a table still zeroed has size 0
    // and is refused.
    if (table.tableSize != sizeof(API_ServiceTable))
        throw std::runtime_error("the probe " + path + " was handed no service table");
    return table;
}

} // namespace Benchmarks
