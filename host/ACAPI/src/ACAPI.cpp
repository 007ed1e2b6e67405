/*
 * Keeps the module's one copy of the host's service table and turns service calls into calls
 * through its slots. ACAPI_SetServiceTable fills the copy after checking size and stamp, and sets
 * the flag that Dispatch tests first. Each wrapper names its slot by a pointer to member, so the
 * tests for a missing table or an empty slot stand in one place. Nothing here locks, so the state
 * relies on the single-thread rule.
 */
#include <ACAPI/ACAPI.hpp>

#include <cstring>
#include <exception>

namespace {

// The module's copy of the host's service table, and whether the host has handed it over yet.
struct ServiceTableCopy {
    API_ServiceTable table{};
    bool handedOver = false;
};

ServiceTableCopy& Services() {
    // Built on the first call, so static initializers elsewhere in the module can use it too.
    static ServiceTableCopy copy;
    return copy;
}

// Calls the slot when the host offers it, else answers APIERR_MISSINGSERVICE.
template <class Slot, class... Args>
GSErrCode Dispatch(Slot API_ServiceTable::*slot, Args... args) {
    const ServiceTableCopy& services = Services();
    if (!services.handedOver || services.table.*slot == nullptr)
        return APIERR_MISSINGSERVICE;
    return (services.table.*slot)(args...);
}

// Only the size and the stamp are read before the table is known to fit.
bool FitsThisInterface(const API_ServiceTable& table) {
    // Minor versions are not compared: stamp 0x001B0005 gives 0x1B and fits, 0x001C0001 gives 0x1C
    // and is refused. A tableSize of 5184 passes, 5183 does not.
    return API_InterfaceMajor(table.interfaceStamp) == API_InterfaceMajor(API_InterfaceStamp) &&
           table.tableSize >= sizeof(API_ServiceTable);
}

} // namespace

GSErrCode ACAPI_SetServiceTable(const API_ServiceTable* table) noexcept {
    if (table == nullptr || !FitsThisInterface(*table))
        return APIERR_BADPARS;
    // A newer host's table may be longer: its further slots are of no use to this module.
    ServiceTableCopy& services = Services();
    // The length is this module's own size, not table->tableSize: a host table of 6000 bytes would
    // overrun the copy.
    std::memcpy(&services.table, table, sizeof(API_ServiceTable));
    services.handedOver = true;
    return NoError;
}

bool ACAPI_IsServiceTableHandedOver() noexcept {
    return Services().handedOver;
}

GSErrCode ACAPI_Register_Menu(Int16 menuResID, Int16 promptResID, Int32 placement, GSFlags menuFlags) {
    return Dispatch(&API_ServiceTable::registerMenu, menuResID, promptResID, placement, menuFlags);
}

GSErrCode ACAPI_Install_MenuHandler(Int16 menuResID, API_MenuCommandHandlerProc* handler) {
    return Dispatch(&API_ServiceTable::installMenuHandler, menuResID, handler);
}

GSErrCode ACAPI_Notify_CatchProjectEvent(GSFlags eventMask, API_ProjectEventHandlerProc* handler) {
    return Dispatch(&API_ServiceTable::catchProjectEvent, eventMask, handler);
}

GSErrCode ACAPI_RegisterModelessWindow(Int32 referenceID, API_PaletteControlCallbackProc* callback,
                                       GSFlags controlFlags, const GS::Guid& guid) {
    // Dispatch takes its arguments by value and the slot expects a pointer, hence the address.
    return Dispatch(&API_ServiceTable::registerModelessWindow, referenceID, callback, controlFlags, &guid);
}

GSErrCode HostUnregisterModelessWindow(Int32 referenceID) {
    return Dispatch(&API_ServiceTable::unregisterModelessWindow, referenceID);
}

GSErrCode HostSetMenuItemFlags(const API_MenuItemRef& item, GSFlags flags) {
    return Dispatch(&API_ServiceTable::setMenuItemFlags, &item, flags);
}

GSErrCode HostGetAttribute(API_Attribute* attribute) {
    return Dispatch(&API_ServiceTable::getAttribute, attribute);
}

// Lives here because the header's template cannot reach Dispatch, which is local to this source.
GSErrCode ACAPI_Detail::EnumerateAttributes(API_AttrTypeID typeID, API_AttributeEnumProc* proc,
                                            void* userData) {
    return Dispatch(&API_ServiceTable::enumerateAttributes, typeID, proc, userData);
}

GSErrCode HostCreateAttribute(API_Attribute* attribute, API_AttributeDefExt* defs) {
    return Dispatch(&API_ServiceTable::createAttribute, attribute, defs);
}

GSErrCode HostModifyAttribute(API_Attribute* attribute, API_AttributeDefExt* defs) {
    return Dispatch(&API_ServiceTable::modifyAttribute, attribute, defs);
}

// When Dispatch finds no slot, *index stays unwritten, so callers must check the result first.
GSErrCode HostGetCurrentLayerCombination(API_AttributeIndex* index) {
    return Dispatch(&API_ServiceTable::getCurrentLayerCombination, index);
}

GSErrCode HostSetCurrentLayerCombination(const API_AttributeIndex* index) {
    return Dispatch(&API_ServiceTable::setCurrentLayerCombination, index);
}
