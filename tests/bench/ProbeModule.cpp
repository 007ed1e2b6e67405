// A small module for the bench's own tests. It loads like the add-on: two exports, the four entry points,
// two menus, the eight project events, one modeless window. Each build misbehaves in at most one way, the
// one its PROBE_* definition names, so that a test can show the bench catching exactly that.
//
// What its handlers receive goes to the debug log as "probe: ..." lines, where the tests read it.
#include <ACAPI/ACAPI.hpp>
#include <DG/Alert.hpp>
#include <GSRoot/DBPrintf.hpp>
#include <GSRoot/Guid.hpp>
#include <RS/RS.hpp>
#include <TestPlatform.hpp>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#if defined(PROBE_CHANGES_STANDARD_HANDLE)
#include <windows.h>
#endif

#define PROBE_EXPORT API_EXPORT

namespace {

constexpr Int32 ProbeWindowReference = 4711;
constexpr Int16 ToggleMenu = 32500;
constexpr Int16 AlertMenu = 32501;
constexpr Int16 ProbeAlert = 31900;

void OwnAddress() {}

struct Resources {
    GSResModule module = RSInitModuleImageCache(reinterpret_cast<GSInstance>(&OwnAddress));
    ~Resources() { RSRemoveModuleImageCache(module); }
};

Resources& OwnResources() {
    static Resources resources;
    return resources;
}

API_ServiceTable handedOverTable{};

void AskForCurrentCombination() {
    API_AttributeIndex index = 0;
    const GSErrCode code = HostGetCurrentLayerCombination(&index);
    DBPrintf("probe: current combination %d, code %d\n", static_cast<int>(index), static_cast<int>(code));
}

GSErrCode MenuHandler(const API_MenuParams* params) {
    DBPrintf("probe: menu %d item %d\n", params->menuResID, params->itemIndex);
#if defined(PROBE_CHANGES_LOCALE)
    std::setlocale(LC_ALL, TestPlatform::OtherLocale);
#endif
#if defined(PROBE_THROWS)
    throw std::runtime_error("probe gave up");
#endif
#if defined(PROBE_CALLS_FROM_THREAD)
    std::thread(AskForCurrentCombination).join();
#endif
    if (params->menuResID == ToggleMenu) {
        HostSetMenuItemFlags(API_MenuItemRef{ToggleMenu, 1}, API_MenuItemChecked);
        AskForCurrentCombination();
    } else if (params->menuResID == AlertMenu) {
        const DG::AlertResponse response =
            DG::Alert(OwnResources().module, ProbeAlert, "eins", "zwei", "", "");
        DBPrintf("probe: alert answered %d\n", static_cast<int>(response));
    }
    return NoError;
}

[[maybe_unused]] void IgnoreSignal(int) {}

GSErrCode EventHandler(API_NotifyEventID event, Int32 param) {
    DBPrintf("probe: event 0x%08X param %d\n", static_cast<unsigned>(event), static_cast<int>(param));
#if defined(PROBE_CHANGES_SIGNAL)
    std::signal(SIGUSR2, &IgnoreSignal);
#endif
#if defined(PROBE_CHANGES_STANDARD_HANDLE)
    // A Windows module that points the process's standard error elsewhere; it is put back at unloading.
    static const struct Restore {
        HANDLE standardError = GetStdHandle(STD_ERROR_HANDLE);
        ~Restore() { SetStdHandle(STD_ERROR_HANDLE, standardError); }
    } restore;
    SetStdHandle(STD_ERROR_HANDLE, GetStdHandle(STD_INPUT_HANDLE));
#endif
#if defined(PROBE_RETURNS_ERROR)
    return APIERR_BADPARS;
#else
    return NoError;
#endif
}

GSErrCode PaletteCallback(Int32 referenceID, API_PaletteMessageID message, UInt8* result) {
    DBPrintf("probe: palette ref %d message %d\n", static_cast<int>(referenceID), static_cast<int>(message));
#if defined(PROBE_CHANGES_ENVIRONMENT)
    TestPlatform::SetEnvironment("QMR_PROBE_WAS_HERE", "1");
#endif
    if (message == 7)
        *result = 1;
    return NoError;
}

Int32 DescribeAddOn(API_AddOnDescription* description) {
    if (!ACAPI_IsServiceTableHandedOver())
        return API_AddOnLoad_Declined;
#if defined(PROBE_PHASE_VIOLATIONS)
    AskForCurrentCombination();
#endif
    description->name = "Probe";
    description->description = "Ein Modul für die Tests des Prüfstands";
    return API_AddOnLoad_Normal;
}

GSErrCode RegisterInterface(void*) {
    if (!ACAPI_IsServiceTableHandedOver())
        return APIERR_NOTHANDEDOVER;
    ACAPI_Register_Menu(ToggleMenu, 0, API_MenuPlacement_Window, 0);
    return ACAPI_Register_Menu(AlertMenu, 0, API_MenuPlacement_Tools, 0);
}

[[maybe_unused]] GSErrCode Initialize(void*) {
    if (!ACAPI_IsServiceTableHandedOver())
        return APIERR_NOTHANDEDOVER;
#if defined(PROBE_PHASE_VIOLATIONS)
    ACAPI_Register_Menu(32502, 0, API_MenuPlacement_Tools, 0);
#endif
    ACAPI_Install_MenuHandler(ToggleMenu, &MenuHandler);
    ACAPI_Install_MenuHandler(AlertMenu, &MenuHandler);
    ACAPI_Notify_CatchProjectEvent(0x000C00E7, &EventHandler);
    return ACAPI_RegisterModelessWindow(ProbeWindowReference, &PaletteCallback, 0x3F7,
                                        GS::Guid("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"));
}

GSErrCode ReleaseAddOn(void*, void*) {
    if (!ACAPI_IsServiceTableHandedOver())
        return APIERR_NOTHANDEDOVER;
    const GSErrCode code = HostUnregisterModelessWindow(ProbeWindowReference);
#if defined(PROBE_PHASE_VIOLATIONS)
    HostSetMenuItemFlags(API_MenuItemRef{ToggleMenu, 1}, 0);
#endif
    return code;
}

} // namespace

PROBE_EXPORT void GetExportedFuncAddrs(API_EntryTable* table) {
    std::memset(table, 0, sizeof(API_EntryTable));
#if defined(PROBE_WRONG_INTERFACE_STAMP)
    table->interfaceStamp = 0x001A0001;
#else
    table->interfaceStamp = API_InterfaceStamp;
#endif
#if defined(PROBE_WRONG_BUILD_STAMP)
    table->buildStamp = 26000;
#else
    table->buildStamp = API_BuildStamp;
#endif
    table->describeAddOn = &DescribeAddOn;
    table->registerInterface = &RegisterInterface;
#if !defined(PROBE_NO_INITIALIZE)
    table->initialize = &Initialize;
#endif
    table->releaseAddOn = &ReleaseAddOn;
}

#if !defined(PROBE_NO_SETIMPORTED)
PROBE_EXPORT GSErrCode SetImportedFuncAddrs(const API_ServiceTable* table) {
    OwnResources();
    // A table that does not fit (an older host's, smaller) is refused before anything else of it is read.
    if (const GSErrCode refused = ACAPI_SetServiceTable(table))
        return refused;
    std::memcpy(&handedOverTable, table, sizeof(API_ServiceTable));
    return NoError;
}
#endif

// For the tests: the table as the host handed it over, to call its slots directly.
PROBE_EXPORT const API_ServiceTable* ProbeServiceTable() {
    return &handedOverTable;
}
