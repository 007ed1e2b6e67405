// The services of the benchmarks' own host: each does the plain work that ACAPI.hpp describes, on the host's
// project, and answers its codes. A table's functions are C functions without a context: they find the host
// they serve as the one that ServeHost started.
#include "HostState.hpp"

#include <Bench/AttributeRecord.hpp>

#include <cstring>
#include <stdexcept>
#include <utility>

namespace Benchmarks {

namespace {

// Set by ServeHost and cleared by StopServing. The host is not owned, so it must stay alive for as
// long as it is served.
HostState* served = nullptr;

// No exception leaves a service: one that could not do its work (memory ran out) is a failure of the run.
template <class Work>
GSErrCode Serve(const char* service, Work work) noexcept {
    // A module may still hold the table when no host is served; its calls then get an error code
    // and no work is run.
    if (served == nullptr)
        return APIERR_MISSINGSERVICE;
    try {
        return work(*served);
    } catch (...) {
        // Building the message or recording the failure can throw as well, for instance when
        // memory is short. Leaving a noexcept function that way would end the program, hence the
        // inner try.
        try {
            served->Fail(std::string(service) + " could not do its work");
        } catch (...) {
            // The answer below still tells the module.
        }
        return APIERR_BADPARS;
    }
}

// The layer states of a write: the table's entries in the table's own order; none without a table.
std::vector<StoredState> StatesOf(const API_AttributeDefExt* defs) {
    // The entries are copied, so the combination does not depend on the caller's table after the
    // call.
    std::vector<StoredState> states;
    if (defs == nullptr || defs->layerStats == nullptr)
        return states;
    states.reserve(defs->layerStats->GetSize());
    for (const auto& entry : *defs->layerStats)
        states.push_back(StoredState{entry.key, entry.value});
    return states;
}

GSErrCode RegisterMenu(Int16 menuResID, Int16, Int32, GSFlags) {
    return Serve("registerMenu", [menuResID](HostState& host) {
        // The menu is entered without a handler, which InstallMenuHandler fills in later. A second
        // registration of the same menu is refused and leaves the first as it was.
        return host.menuHandlers.try_emplace(menuResID, nullptr).second ? NoError : APIERR_BADPARS;
    });
}

GSErrCode InstallMenuHandler(Int16 menuResID, API_MenuCommandHandlerProc* handler) {
    return Serve("installMenuHandler", [=](HostState& host) {
        const auto menu = host.menuHandlers.find(menuResID);
        // A menu must be registered before its handler is installed. Installing again replaces the
        // earlier handler.
        if (menu == host.menuHandlers.end() || handler == nullptr)
            return APIERR_BADPARS;
        menu->second = handler;
        return NoError;
    });
}

GSErrCode CatchProjectEvent(GSFlags eventMask, API_ProjectEventHandlerProc* handler) {
    return Serve("catchProjectEvent", [=](HostState& host) {
        // A null handler is accepted only with an empty mask, which ends the subscription.
        if (handler == nullptr && eventMask != 0)
            return APIERR_BADPARS;
        // There is one subscription per host: a new call replaces the mask and handler, it does
        // not add to them.
        host.eventMask = eventMask;
        host.eventHandler = handler;
        return NoError;
    });
}

GSErrCode RegisterModelessWindow(Int32 referenceID, API_PaletteControlCallbackProc* callback, GSFlags,
                                 const GS::Guid* guid) {
    return Serve("registerModelessWindow", [=](HostState& host) {
        if (callback == nullptr || guid == nullptr)
            return APIERR_BADPARS;
        // A reference ID in use is refused until UnregisterModelessWindow frees it. The guid must
        // be given but is not kept.
        return host.modelessWindows.try_emplace(referenceID, callback).second ? NoError : APIERR_BADPARS;
    });
}

GSErrCode UnregisterModelessWindow(Int32 referenceID) {
    return Serve("unregisterModelessWindow", [=](HostState& host) {
        // The erase reports how many entries it removed, so an ID that is not registered, or is
        // unregistered twice, gets the error.
        return host.modelessWindows.erase(referenceID) == 1 ? NoError : APIERR_BADPARS;
    });
}

GSErrCode SetMenuItemFlags(const API_MenuItemRef* item, GSFlags) {
    return Serve("setMenuItemFlags", [=](HostState& host) {
        // Only checks that the item belongs to a registered menu; the flags are not stored.
        return item != nullptr && host.menuHandlers.contains(item->menuResID) ? NoError : APIERR_BADPARS;
    });
}

GSErrCode GetAttribute(API_Attribute* attribute) {
    return Serve("getAttribute", [=](HostState& host) {
        if (attribute == nullptr)
            return APIERR_BADPARS;
        // The record is both question and answer: its type and index say what is wanted, and the
        // same record is then filled.
        const API_AttributeIndex index = attribute->header.index;
        if (attribute->header.typeID == API_LayerID) {
            const HostLayer* layer = host.project.FindLayer(index);
            if (layer == nullptr)
                return APIERR_BADINDEX;
            Bench::FillAttributeRecord(attribute, API_LayerID, index, layer->flags, layer->name,
                                       layer->intersectionGroup);
            return NoError;
        }
        // An unsupported type is a bad parameter, while a supported type with an unknown index is
        // a bad index, so a caller can tell the two apart.
        if (attribute->header.typeID != API_LayerCombID)
            return APIERR_BADPARS;
        const HostCombination* combination = host.project.FindCombination(index);
        if (combination == nullptr)
            return APIERR_BADINDEX;
        Bench::FillAttributeRecord(attribute, API_LayerCombID, index, combination->flags, combination->name,
                                   combination->layerCount);
        return NoError;
    });
}

// Hands out each of `attributes` in place, filled by `fill`, until a callback answers other than 0. The
// callbacks of the benchmarks read their record and change nothing of the project.
template <class Attributes, class Fill>
GSErrCode DeliverEach(const Attributes& attributes, API_AttrTypeID typeID, API_AttributeEnumProc* proc,
                      void* userData, Fill fill) {
    // One record serves the whole enumeration and is overwritten for each attribute, so a callback
    // must copy what it wants to keep. Zeroing it first gives the fields that no fill sets a
    // defined value.
    API_Attribute record;
    std::memset(&record, 0, sizeof record);
    record.header.typeID = typeID;
    for (std::size_t position = 0; position < attributes.size(); ++position) {
        fill(record, position, attributes[position]);
        // The callback's code becomes the answer of the service, so the caller sees why the
        // enumeration ended early.
        if (const GSErrCode result = proc(&record, userData); result != NoError)
            return result;
    }
    return NoError;
}

GSErrCode EnumerateAttributes(API_AttrTypeID typeID, API_AttributeEnumProc* proc, void* userData) {
    return Serve("enumerateAttributes", [=](HostState& host) {
        if (proc == nullptr)
            return APIERR_BADPARS;
        if (typeID == API_LayerID)
            return DeliverEach(host.project.Layers(), typeID, proc, userData,
                               [](API_Attribute& record, std::size_t position, const HostLayer& layer) {
                                   // Layers do not store their index; it follows from the
                                   // position, so position 0 is layer 1.
                                   record.header.index = static_cast<API_AttributeIndex>(position + 1);
                                   record.header.flags = layer.flags;
                                   // Points at the project's own name, so no string is copied per
                                   // layer. The cast is needed because the record's field is not
                                   // const; a callback must not write through it.
                                   record.header.uniStringNamePtr = const_cast<GS::UniString*>(&layer.name);
                                   record.layer.intersectionGroup = layer.intersectionGroup;
                               });
        if (typeID == API_LayerCombID)
            return DeliverEach(host.project.Combinations(), typeID, proc, userData,
                               [](API_Attribute& record, std::size_t, const HostCombination& combination) {
                                   record.header.index = combination.index;
                                   record.header.flags = combination.flags;
                                   record.header.uniStringNamePtr =
                                       const_cast<GS::UniString*>(&combination.name);
                                   record.layerComb.layerCount = combination.layerCount;
                               });
        return APIERR_BADPARS;
    });
}

GSErrCode CreateAttribute(API_Attribute* attribute, API_AttributeDefExt* defs) {
    return Serve("createAttribute", [=](HostState& host) {
        if (attribute == nullptr || attribute->header.typeID != API_LayerCombID)
            return APIERR_BADPARS;
        // The name is checked before anything is added, so a refused create leaves the project and
        // the caller's record unchanged.
        const GS::UniString* name = attribute->header.uniStringNamePtr;
        if (name == nullptr || name->IsEmpty())
            return APIERR_BADPARS;
        // The comparison ignores case, so a name differing from an existing one only in case is
        // refused.
        if (host.project.CombinationNameInUse(*name))
            return APIERR_NAMEINUSE;
        // The new index is handed back in the caller's record. The layer count is taken from the
        // record, not from the number of states, and without a table the combination holds no
        // states.
        attribute->header.index =
            host.project.AddCombination(*name, attribute->layerComb.layerCount, StatesOf(defs));
        return NoError;
    });
}

GSErrCode ModifyAttribute(API_Attribute* attribute, API_AttributeDefExt* defs) {
    return Serve("modifyAttribute", [=](HostState& host) {
        if (attribute == nullptr || attribute->header.typeID != API_LayerCombID)
            return APIERR_BADPARS;
        HostCombination* combination = host.project.FindCombination(attribute->header.index);
        if (combination == nullptr)
            return APIERR_BADINDEX;
        // A null name keeps the present one.
        if (const GS::UniString* name = attribute->header.uniStringNamePtr; name != nullptr)
            combination->name = *name;
        // Flags and layer count are overwritten on each modify, so the caller should start from
        // the combination's record as the host has it, not from a blank one.
        combination->flags = attribute->header.flags;
        combination->layerCount = attribute->layerComb.layerCount;
        // A table replaces the whole list of states, even if it is empty. Without one the stored
        // states must stay, which is why StatesOf, which would return an empty list, is not called
        // then.
        if (defs != nullptr && defs->layerStats != nullptr)
            combination->states = StatesOf(defs);
        return NoError;
    });
}

GSErrCode GetCurrentLayerCombination(API_AttributeIndex* index) {
    return Serve("getCurrentLayerCombination", [=](HostState& host) {
        // The answer is 0 when no combination is current, which is not an error.
        if (index == nullptr)
            return APIERR_BADPARS;
        *index = host.project.Current();
        return NoError;
    });
}

GSErrCode SetCurrentLayerCombination(const API_AttributeIndex* index) {
    return Serve("setCurrentLayerCombination", [=](HostState& host) {
        if (index == nullptr)
            return APIERR_BADPARS;
        // Making a combination current also writes its stored states to the layers, so later reads
        // and enumerations of layers see them.
        return host.project.MakeCurrent(*index) ? NoError : APIERR_BADINDEX;
    });
}

} // namespace

API_ServiceTable ServeHost(HostState& state) {
    // Serving the same host again is allowed and just returns a fresh table; a different one must
    // wait until StopServing is called for the first.
    if (served != nullptr && served != &state)
        throw std::runtime_error("another host of the benchmarks runs: only one may at a time");
    served = &state;
    return API_ServiceTable{.tableSize = sizeof(API_ServiceTable),
                            .interfaceStamp = API_InterfaceStamp,
                            .registerMenu = &RegisterMenu,
                            .installMenuHandler = &InstallMenuHandler,
                            .catchProjectEvent = &CatchProjectEvent,
                            .registerModelessWindow = &RegisterModelessWindow,
                            .unregisterModelessWindow = &UnregisterModelessWindow,
                            .setMenuItemFlags = &SetMenuItemFlags,
                            .getAttribute = &GetAttribute,
                            .enumerateAttributes = &EnumerateAttributes,
                            .createAttribute = &CreateAttribute,
                            .modifyAttribute = &ModifyAttribute,
                            .getCurrentLayerCombination = &GetCurrentLayerCombination,
                            .setCurrentLayerCombination = &SetCurrentLayerCombination,
                            .reserved = {}};
}

void StopServing(const HostState& state) {
    // Only the host being served can end the service, so a host that ServeHost turned away can
    // call this without cutting off the running one.
    if (served == &state)
        served = nullptr;
}

} // namespace Benchmarks
