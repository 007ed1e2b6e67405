// The add-on's side of the host's add-on interface.
//
// The host loads an add-on module, asks it for its entry table (GetExportedFuncAddrs) and hands it a copy of
// its service table (SetImportedFuncAddrs). Everything the add-on asks of the host goes through that table:
// the functions at the end of this header look up their slot and call it.
//
// Versions: both tables carry the interface stamp, whose high 16 bits are the interface's major version and
// whose low 16 bits its minor version. Each side checks the other's before it uses anything of it, by a rule
// of its own:
//   - the add-on accepts a service table of its own major version and any minor version from its own on
//     (API_ServiceTable says how): a newer minor only adds slots after the last one it knows, so an add-on
//     built once keeps running on the hosts that come after it;
//   - the host loads a module only when its entry table carries exactly the host's stamps, API_InterfaceStamp
//     and API_BuildStamp (otherwise: "module ... has interface stamp ..., the host needs ..."). The entry
//     table has no size and no slots to add: the stamps are the only thing that tells the host what it is
//     calling, and this host (the bench stands for exactly one host version) runs only modules built for its
//     own.
// So the rules differ on purpose: an add-on built for this header runs on this host and on newer minors; the
// host runs no module built for another version, older or newer.
//
// Base library: the records and tables carry C++ objects of the base library by pointer and by value
// (GS::UniString in the attribute header and the add-on description, GS::Guid, GS::HashTable as
// API_LayerStatTable). The layouts below are fixed, but those objects are only read correctly when the host
// and the module use the same build of the base library (the same GSRoot headers and compiler ABI): a module
// is built against the headers of the GSRoot that the host ships and links that library, and a block one
// side allocates through GS::MemoryManager may be released by the other.
//
// Threads: the host calls every entry point, handler and callback on its user-interface thread, one at a
// time, and the add-on calls every service from that thread only. A call from another thread is refused
// with APIERR_BADPARS and does nothing.
//
// Failures: every service returns a GSErrCode, 0 for success. A service whose slot the host left empty
// returns APIERR_MISSINGSERVICE and does nothing; before the table has been handed over every service
// returns APIERR_MISSINGSERVICE as well. Every service that the host offers may also answer:
//   - APIERR_BADPARS when it is called outside the phase its slot names (the host reports the add-on's
//     fault), or with a null pointer where it needs a record;
//   - 0x81060003 when the host ran out of memory while serving it; the call then did nothing.
// Each slot below names the codes it returns beyond these, and whether the add-on may call it from inside an
// enumeration callback (see enumerateAttributes).
//
// Ownership: the host never keeps a pointer that it was passed beyond the call, except the handlers and
// callbacks registered during Initialize, which it keeps until ReleaseAddOn has returned.
#pragma once

#include <GSRoot/Definitions.hpp>
#include <GSRoot/Guid.hpp>
#include <GSRoot/HashTable.hpp>
#include <GSRoot/UniString.hpp>

#include <cstddef>
#include <exception>
#include <type_traits>

// ---------------------------------------------------------------------------------------------------------
// Result codes that the add-on and the host exchange.

// An entry point was called before the host handed over its service table.
constexpr GSErrCode APIERR_NOTHANDEDOVER = static_cast<GSErrCode>(0x81060001);
// A layer combination of that name exists already (names compare without regard to case).
constexpr GSErrCode APIERR_NAMEINUSE = static_cast<GSErrCode>(0x8106012D);
// The combination is not reserved for this user in a shared project.
constexpr GSErrCode APIERR_NOTRESERVED = static_cast<GSErrCode>(0x81060132);
// The host does not offer this operation: its slot in the service table is empty.
constexpr GSErrCode APIERR_MISSINGSERVICE = static_cast<GSErrCode>(0x81060387);
// A bad parameter: an index that names no attribute of the requested type, a null record, ...
constexpr GSErrCode APIERR_BADINDEX = static_cast<GSErrCode>(0x81060010);
constexpr GSErrCode APIERR_BADPARS = static_cast<GSErrCode>(0x81060002);

// ---------------------------------------------------------------------------------------------------------
// Attributes.

using API_AttrTypeID = Int32;
constexpr API_AttrTypeID API_LayerID = 1;
constexpr API_AttrTypeID API_LayerCombID = 6;

// Attribute index: positive for an existing attribute; 0 names none. Indices are never reused in a project.
using API_AttributeIndex = Int32;

// Bits of a layer's flag word (API_AttrHeader::flags). The host keeps further bits there; whoever copies a
// layer's state copies the word whole.
constexpr GSFlags API_LayerFlag_Hidden = 0x0001;
constexpr GSFlags API_LayerFlag_Locked = 0x0002;
constexpr GSFlags API_LayerFlag_Wireframe = 0x0004;

// The header that every attribute record starts with.
struct API_AttrHeader {
    API_AttrTypeID typeID;    // API_LayerID or API_LayerCombID
    API_AttributeIndex index; // the attribute's index; written by the host on create
    GSFlags flags;            // the attribute's flag word
    Int32 filler;             // always 0
    // Read: where the host writes the attribute's name; null asks for no name.
    // Create and modify: the name to give the attribute; null on modify keeps the name.
    // Enumerate: points at the host's own copy of the name, valid during the callback only.
    GS::UniString* uniStringNamePtr;
};

// A layer: the header, then its intersection group.
struct API_LayerType {
    API_AttrHeader head;
    Int32 intersectionGroup;
};

// A layer combination: the header, then the number of layer entries it stores.
struct API_LayerCombType {
    API_AttrHeader head;
    Int32 layerCount;
};

// Room for every attribute kind the host knows; callers zero the whole record before filling it.
union API_Attribute {
    API_AttrHeader header;
    API_LayerType layer;
    API_LayerCombType layerComb;
    unsigned char unionSize[256];
};
static_assert(sizeof(API_Attribute) == 256);

// The state of one layer inside a layer combination.
struct API_LayerStat {
    UInt16 flags;            // the low 16 bits of the layer's flag word
    UInt16 filler;           // always 0
    Int32 intersectionGroup; // the layer's intersection group
};
static_assert(sizeof(API_LayerStat) == 8);

// Layer attribute index to that layer's state.
using API_LayerStatTable = GS::HashTable<API_AttributeIndex, API_LayerStat>;

// What accompanies a create or modify of a layer combination. Zero throughout except layerStats.
struct API_AttributeDefExt {
    API_LayerStatTable* layerStats; // read by the host during the call; owned by the caller
    void* reserved[7];
};
static_assert(sizeof(API_AttributeDefExt) == 64);

// ---------------------------------------------------------------------------------------------------------
// Menus, events and modeless windows.

// Placement codes of ACAPI_Register_Menu.
constexpr Int32 API_MenuPlacement_Window = 12; // the host's window menu (palettes)
constexpr Int32 API_MenuPlacement_Tools = 6;   // the host's add-on commands menu

struct API_MenuParams {
    Int16 menuResID; // the "STRS" resource id the menu was registered with
    Int16 itemIndex; // the item within that menu, from 1
};

struct API_MenuItemRef {
    Int16 menuResID;
    Int16 itemIndex;
};

// Menu item flags of HostSetMenuItemFlags.
constexpr GSFlags API_MenuItemChecked = 0x0002;

// A project event: one event bit. The handler gets one event at a time, its value exactly one of these.
using API_NotifyEventID = UInt32;
constexpr API_NotifyEventID API_ProjectEvent_New = 0x00000001;                 // a new, empty project
constexpr API_NotifyEventID API_ProjectEvent_Open = 0x00000002;                // a project was opened
constexpr API_NotifyEventID API_ProjectEvent_Save = 0x00000004;                // the project was saved
constexpr API_NotifyEventID API_ProjectEvent_Quit = 0x00000020;                // the host is quitting
constexpr API_NotifyEventID API_ProjectEvent_Close = 0x00000040;               // the project is closing
constexpr API_NotifyEventID API_ProjectEvent_SharedProjectChange = 0x00000080; // others' changes arrived
constexpr API_NotifyEventID API_ProjectEvent_AttributeChanged = 0x00040000;    // the user changed attributes
constexpr API_NotifyEventID API_ProjectEvent_LayerCombinationChanged = 0x00080000; // another one is current

// A message to a registered modeless window. The host sends them on its user-interface thread; which of its
// situations send which is the host's concern.
using API_PaletteMessageID = Int32;
// The host closes the window: the add-on hides it and takes the check mark off its menu item.
constexpr API_PaletteMessageID API_PaletteMessage_Dismiss = 1;
// The host hides its windows for a while (it went to the background, say); Resume ends the while.
constexpr API_PaletteMessageID API_PaletteMessage_Suspend = 2;
constexpr API_PaletteMessageID API_PaletteMessage_Resume = 3;
// The host is busy and takes no commands: the window's items are to be disabled until Idle.
constexpr API_PaletteMessageID API_PaletteMessage_Busy = 4;
constexpr API_PaletteMessageID API_PaletteMessage_Idle = 5;
// The host wants the window shown and its menu item checked (restoring the user's work environment, say).
constexpr API_PaletteMessageID API_PaletteMessage_Present = 6;
// The host asks whether the window is shown: 1 or 0 into the result byte. The only message with an answer.
constexpr API_PaletteMessageID API_PaletteMessage_QueryVisibility = 7;

// Bits of the control word of ACAPI_RegisterModelessWindow: what the host does for the window.
constexpr GSFlags API_PaletteControl_Dismiss = 0x0001;   // may send Dismiss
constexpr GSFlags API_PaletteControl_Suspend = 0x0002;   // sends Suspend and Resume
constexpr GSFlags API_PaletteControl_Busy = 0x0004;      // sends Busy and Idle
constexpr GSFlags API_PaletteControl_Dock = 0x0008;      // docks the window into its side bar
constexpr GSFlags API_PaletteControl_Present = 0x0010;   // may send Present
constexpr GSFlags API_PaletteControl_Query = 0x0020;     // may send QueryVisibility
constexpr GSFlags API_PaletteControl_KeepPlace = 0x0040; // keeps the window's place and size between sessions
constexpr GSFlags API_PaletteControl_MenuItem = 0x0080;  // lists the window with the add-on's menu item
constexpr GSFlags API_PaletteControl_InFront = 0x0100;   // keeps the window in front of the project's windows
constexpr GSFlags API_PaletteControl_Resize = 0x0200;    // lets the user resize the window

// Handlers the add-on installs. The host calls them on its user-interface thread; they return 0 and must not
// let an exception escape (a C++ add-on declares them noexcept, so that its compiler holds the line).
using API_MenuCommandHandlerProc = GSErrCode(const API_MenuParams* params);
using API_ProjectEventHandlerProc = GSErrCode(API_NotifyEventID event, Int32 param);
using API_PaletteControlCallbackProc = GSErrCode(Int32 referenceID, API_PaletteMessageID message,
                                                 UInt8* result);

// Called once per attribute by enumerateAttributes. The record is the host's and lives during the call.
// Return 0 to go on, anything else to stop the enumeration (which then returns that value).
using API_AttributeEnumProc = GSErrCode(API_Attribute* attribute, void* userData);

// ---------------------------------------------------------------------------------------------------------
// The service table that the host hands over. 5184 bytes; slots the host does not offer are null.
// "Phase" says when the host accepts the call; a call outside it is the add-on's fault.
//
// Versions: the table starts with its own size and the host's interface stamp, and the add-on checks both
// before it copies anything. A newer minor version of the interface only adds slots after the last one
// here, so the rule is:
//   - the stamp's major version differs from API_InterfaceStamp's: refused;
//   - tableSize is smaller than sizeof(API_ServiceTable) (an older host that lacks slots this header has):
//     refused;
//   - tableSize is larger (a newer host with further slots): accepted; the add-on reads only the part it
//     knows, the first sizeof(API_ServiceTable) bytes.
// A refused table is answered with APIERR_BADPARS and not used at all.

struct API_ServiceTable {
    UInt32 tableSize;      // the host's sizeof of its table: at least sizeof(API_ServiceTable) here
    UInt32 interfaceStamp; // the host's API_InterfaceStamp; its major version must be this header's
    // Phase: inside RegisterInterface. Adds a menu built from "STRS" resource menuResID (string 1).
    // APIERR_BADPARS: a menu of that id is registered already, or the module has no such resource with a
    // string 1. Never inside an enumeration callback (wrong phase).
    GSErrCode (*registerMenu)(Int16 menuResID, Int16 promptResID, Int32 placement, GSFlags menuFlags);
    // Phase: inside Initialize. The handler serves the menu registered under menuResID.
    // APIERR_BADPARS: no menu of that id is registered, or the handler is null. Never inside an enumeration
    // callback (wrong phase).
    GSErrCode (*installMenuHandler)(Int16 menuResID, API_MenuCommandHandlerProc* handler);
    // Phase: inside Initialize. The handler gets each event whose bit is in eventMask; mask 0 with a null
    // handler subscribes to nothing. APIERR_BADPARS: a null handler with a mask. Never inside an enumeration
    // callback (wrong phase).
    GSErrCode (*catchProjectEvent)(GSFlags eventMask, API_ProjectEventHandlerProc* handler);
    // Phase: inside Initialize. Registers a modeless window; the host sends it palette messages.
    // APIERR_BADPARS: a null callback or guid, or a window of that reference id is registered already. Never
    // inside an enumeration callback (wrong phase).
    GSErrCode (*registerModelessWindow)(Int32 referenceID, API_PaletteControlCallbackProc* callback,
                                        GSFlags controlFlags, const GS::Guid* guid);
    // Phase: running or inside ReleaseAddOn. APIERR_BADPARS: no window of that reference id is registered.
    // Allowed inside an enumeration callback.
    GSErrCode (*unregisterModelessWindow)(Int32 referenceID);
    // Phase: running. Sets the flags of a menu item of this add-on. APIERR_BADPARS: the add-on registered no
    // such menu item (every menu has the one item 1). Allowed inside an enumeration callback.
    GSErrCode (*setMenuItemFlags)(const API_MenuItemRef* item, GSFlags flags);
    // Phase: running. Reads the attribute of header.typeID and header.index into the record; writes the name
    // into *header.uniStringNamePtr when that is not null. APIERR_BADPARS: a type other than API_LayerID and
    // API_LayerCombID; APIERR_BADINDEX: no attribute of that type has that index. On failure the record is
    // left as it was. Allowed inside an enumeration callback.
    GSErrCode (*getAttribute)(API_Attribute* attribute);
    // Phase: running. Calls proc once per attribute of the type, synchronously, in ascending index order,
    // with a record of the host's that lives during the call: its name pointer lends the host's own name,
    // which the callback may read and not change, and the callback writes nothing into the record beyond
    // the fields the host filled. Returns 0 when every attribute was delivered, or the callback's own code
    // when one returned a code other than 0 (which stops the enumeration); APIERR_BADPARS: a type other than
    // API_LayerID and API_LayerCombID, a null proc, or an exception escaped the callback (which it must not
    // let happen; the host stops there).
    // The callback may call every service of the running phase, enumerateAttributes itself included. When it
    // changes the project (creates, modifies, makes current), the enumeration goes on with the attribute
    // after the one just delivered, as the project is now: an attribute made during the enumeration (it has
    // a higher index than all that existed when it began) is not delivered, one deleted before its turn is
    // not either.
    GSErrCode (*enumerateAttributes)(API_AttrTypeID typeID, API_AttributeEnumProc* proc, void* userData);
    // Phase: running. Creates an attribute; on 0 the new index is in attribute->header.index. A layer
    // combination takes the layer states of defs->layerStats (none without definitions or table) and the
    // count in the record as given; in a shared project it is reserved for the user who made it.
    // APIERR_BADPARS: an unknown type, or a null or empty name; APIERR_NAMEINUSE: an attribute of the type
    // has that name already (without regard to case); APIERR_BADINDEX: the project has no index left to give.
    // Nothing is created on failure. Allowed inside an enumeration callback.
    GSErrCode (*createAttribute)(API_Attribute* attribute, API_AttributeDefExt* defs);
    // Phase: running. Writes the record (name, flags, count) and the definitions into the attribute: a null
    // name pointer keeps the name, a null table (or no definitions) keeps the stored layer states.
    // APIERR_BADPARS: an unknown type or an empty name; APIERR_BADINDEX: no attribute of that type has that
    // index; APIERR_NOTRESERVED: a layer combination of a shared project that is not reserved for this user;
    // APIERR_NAMEINUSE: another attribute of the type has the new name. Nothing changes on failure. Allowed
    // inside an enumeration callback.
    GSErrCode (*modifyAttribute)(API_Attribute* attribute, API_AttributeDefExt* defs);
    // Phase: running. Writes the current layer combination's index (0: none) into *index. Only the common
    // failures. Allowed inside an enumeration callback.
    GSErrCode (*getCurrentLayerCombination)(API_AttributeIndex* index);
    // Phase: running. Makes the combination current and applies its layer states to the layers.
    // APIERR_BADINDEX: no layer combination has that index (0 included); nothing changes then. Allowed inside
    // an enumeration callback.
    GSErrCode (*setCurrentLayerCombination)(const API_AttributeIndex* index);
    void* reserved[635];
};
static_assert(sizeof(API_ServiceTable) == 5184);

// ---------------------------------------------------------------------------------------------------------
// The module's entry table (120 bytes) and its exports.

constexpr UInt32 API_InterfaceStamp = 0x001B0001;
constexpr UInt32 API_BuildStamp = 27000;

// The major version in an interface stamp: tables of two stamps fit together only when theirs are equal.
constexpr UInt32 API_InterfaceMajor(UInt32 stamp) {
    return stamp >> 16;
}

// What DescribeAddOn fills. Owned by the host.
struct API_AddOnDescription {
    GS::UniString name;
    GS::UniString description;
};

// DescribeAddOn's answer: how the host is to load the add-on. 0: the add-on declined.
constexpr Int32 API_AddOnLoad_Declined = 0;
constexpr Int32 API_AddOnLoad_Normal = 2;

// The entry points. The host calls them on its user-interface thread, in this order; like every function the
// host calls, they must not let an exception escape.
using API_DescribeAddOnProc = Int32(API_AddOnDescription* description);
using API_RegisterInterfaceProc = GSErrCode(void* unused);
using API_InitializeProc = GSErrCode(void* hostContext);
using API_ReleaseAddOnProc = GSErrCode(void* unused1, void* unused2);

struct API_EntryTable {
    UInt32 interfaceStamp; // offset 0: API_InterfaceStamp
    UInt32 filler1;
    API_DescribeAddOnProc* describeAddOn;         // offset 8
    API_RegisterInterfaceProc* registerInterface; // offset 16
    API_InitializeProc* initialize;               // offset 24
    API_ReleaseAddOnProc* releaseAddOn;           // offset 32
    UInt32 buildStamp;                            // offset 40: API_BuildStamp
    UInt8 reserved[76];
};
static_assert(sizeof(API_EntryTable) == 120);
static_assert(offsetof(API_EntryTable, describeAddOn) == 8 && offsetof(API_EntryTable, buildStamp) == 40);

// The module's two exports, looked up by these names. GetExportedFuncAddrs fills the 120 bytes of `table`
// (null: nothing happens). SetImportedFuncAddrs checks the host's table as API_ServiceTable says and returns
// 0, or APIERR_BADPARS for a null or refused table. The host owns both tables; the module keeps a copy.
extern "C" {
using API_GetExportedFuncAddrsProc = void(API_EntryTable* table);
using API_SetImportedFuncAddrsProc = GSErrCode(const API_ServiceTable* table);
}
constexpr const char* API_GetExportedFuncAddrsName = "GetExportedFuncAddrs";
constexpr const char* API_SetImportedFuncAddrsName = "SetImportedFuncAddrs";

// Marks the definitions of the module's two exports: `API_EXPORT void GetExportedFuncAddrs(...) {...}`. A
// Windows DLL exports what is marked dllexport (its .def file names the two as well); an ELF module exports
// symbols of default visibility, and the module hides every other one (-fvisibility=hidden, version script).
// This is the one place where ACAPI differs between the platforms.
#if defined(_WIN32)
#define API_EXPORT extern "C" __declspec(dllexport)
#else
#define API_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// ---------------------------------------------------------------------------------------------------------
// The add-on's side: its copy of the service table, and one function per service.

// Called from the module's SetImportedFuncAddrs. Checks the host's table by the rule at API_ServiceTable and
// keeps a copy of the part this header knows. Returns 0, or APIERR_BADPARS for a null or refused table, in
// which case nothing changes: an earlier table stays in use, and without one nothing counts as handed over.
GSErrCode ACAPI_SetServiceTable(const API_ServiceTable* table) noexcept;
// Whether a table has been handed over.
bool ACAPI_IsServiceTableHandedOver() noexcept;

GSErrCode ACAPI_Register_Menu(Int16 menuResID, Int16 promptResID, Int32 placement, GSFlags menuFlags);
GSErrCode ACAPI_Install_MenuHandler(Int16 menuResID, API_MenuCommandHandlerProc* handler);
GSErrCode ACAPI_Notify_CatchProjectEvent(GSFlags eventMask, API_ProjectEventHandlerProc* handler);
GSErrCode ACAPI_RegisterModelessWindow(Int32 referenceID, API_PaletteControlCallbackProc* callback,
                                       GSFlags controlFlags, const GS::Guid& guid);
GSErrCode HostUnregisterModelessWindow(Int32 referenceID);
GSErrCode HostSetMenuItemFlags(const API_MenuItemRef& item, GSFlags flags);
GSErrCode HostGetAttribute(API_Attribute* attribute);
// Calls callback(API_Attribute&) once per attribute, inside the call. An exception it throws stops the
// enumeration and is rethrown here once the host has returned, so that it never passes through the host.
// The callback is called directly from the host's C callback (a store calls it once for every layer).
template <class Callback>
GSErrCode HostEnumerateAttributes(API_AttrTypeID typeID, Callback&& callback);
GSErrCode HostCreateAttribute(API_Attribute* attribute, API_AttributeDefExt* defs);
GSErrCode HostModifyAttribute(API_Attribute* attribute, API_AttributeDefExt* defs);
GSErrCode HostGetCurrentLayerCombination(API_AttributeIndex* index);
GSErrCode HostSetCurrentLayerCombination(const API_AttributeIndex* index);

// ---------------------------------------------------------------------------------------------------------
// How HostEnumerateAttributes carries its callback through the host.

namespace ACAPI_Detail {

// The service itself: `proc` with `userData` for each attribute.
GSErrCode EnumerateAttributes(API_AttrTypeID typeID, API_AttributeEnumProc* proc, void* userData);

// What the host's C callback returns when the add-on's callback threw.
constexpr GSErrCode EnumerationStoppedByCallback = APIERR_BADPARS;

template <class Callback>
struct Enumeration {
    Callback* callback;
    std::exception_ptr failure;

    static GSErrCode Visit(API_Attribute* attribute, void* userData) noexcept {
        auto* enumeration = static_cast<Enumeration*>(userData);
        try {
            (*enumeration->callback)(*attribute);
            return NoError;
        } catch (...) {
            enumeration->failure = std::current_exception();
            return EnumerationStoppedByCallback;
        }
    }
};

} // namespace ACAPI_Detail

template <class Callback>
GSErrCode HostEnumerateAttributes(API_AttrTypeID typeID, Callback&& callback) {
    using Enumeration = ACAPI_Detail::Enumeration<std::remove_reference_t<Callback>>;
    Enumeration enumeration{&callback, nullptr};
    const GSErrCode result = ACAPI_Detail::EnumerateAttributes(typeID, &Enumeration::Visit, &enumeration);
    if (enumeration.failure)
        std::rethrow_exception(enumeration.failure);
    return result;
}
