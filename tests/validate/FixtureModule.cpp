// A small add-on for the validator's tests. It loads like any add-on: two exports, the four entry points,
// two menus (a palette toggle and a command that shows an alert), the eight project events, one palette
// with two buttons. The sound build passes every check; each other build breaks in the one way its FIXTURE_*
// definition names, where only one check looks, so that the tests can show that check catching it and no
// other one failing.
#include <ACAPI/ACAPI.hpp>
#include <DG/Alert.hpp>
#include <DG/Item.hpp>
#include <DG/Observers.hpp>
#include <DG/Palette.hpp>
#include <GSRoot/DBPrintf.hpp>
#include <GSRoot/Guid.hpp>
#include <GSRoot/MemoryManager.hpp>
#include <RS/RS.hpp>
#include <TestPlatform.hpp>

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>

#if defined(FIXTURE_CHANGES_STANDARD_HANDLE)
#include <windows.h>
#endif

#define FIXTURE_EXPORT API_EXPORT

namespace {

constexpr Int32 PaletteReference = 4712;
constexpr Int16 PaletteMenu = 32500;
constexpr Int16 NoticeMenu = 32501;
constexpr Int16 PaletteResource = 31900;
constexpr Int16 NoticeAlert = 31901;
constexpr GSFlags EventMask = 0x000C00E7;

void OwnAddress() {}

struct Resources {
    GSResModule module = RSInitModuleImageCache(reinterpret_cast<GSInstance>(&OwnAddress));
    ~Resources() { RSRemoveModuleImageCache(module); }
};

Resources& OwnResources() {
    static Resources resources;
    return resources;
}

// The host's own table, kept only by the build that misuses it.
[[maybe_unused]] const API_ServiceTable* hostTable = nullptr;
[[maybe_unused]] bool released = false;
[[maybe_unused]] int registrations = 0;

class FixturePalette : public DG::Palette, public DG::ButtonItemObserver, public DG::CompoundItemObserver {
public:
    FixturePalette()
        : DG::Palette(OwnResources().module, PaletteResource, OwnResources().module,
                      GS::Guid("6E0F2A51-8C3B-4D17-9A2E-5B7C1D3F4E60")) {
        AttachToAllItems(*this);
        BeginEventProcessing();
    }
    ~FixturePalette() override {
        EndEventProcessing();
        DetachFromAllItems(*this);
    }

    void ButtonClicked(const DG::ButtonClickEvent& ev) override {
        DBPrintf("fixture: button %d\n", static_cast<int>(ev.GetSource()->GetId()));
#if defined(FIXTURE_THROWS_IN_NOTIFICATION)
        if (ev.GetSource()->GetId() == 2)
            throw std::runtime_error("the fixture's second button gives up");
#endif
    }
};

FixturePalette& ThePalette() {
    static FixturePalette palette;
    return palette;
}

bool showOnRestore = false;

void Show(bool checked) {
    HostSetMenuItemFlags(API_MenuItemRef{PaletteMenu, 1}, checked ? API_MenuItemChecked : 0);
    if (checked && !ThePalette().IsVisible())
        ThePalette().Show();
    if (!checked && ThePalette().IsVisible())
        ThePalette().Hide();
}

GSErrCode MenuHandler(const API_MenuParams* params) {
    if (params->menuResID == PaletteMenu)
        Show(!ThePalette().IsVisible());
    else if (params->menuResID == NoticeMenu)
        DG::Alert(OwnResources().module, NoticeAlert, "", "", "", "");
    return NoError;
}

[[maybe_unused]] void IgnoreSignal(int) {}

GSErrCode EventHandler(API_NotifyEventID event, Int32) {
    DBPrintf("fixture: event 0x%08X\n", static_cast<unsigned>(event));
#if defined(FIXTURE_INSTALLS_SIGNAL_HANDLER)
    if (event == 0x00000002)
        std::signal(SIGTERM, &IgnoreSignal);
#endif
#if defined(FIXTURE_CHANGES_STANDARD_HANDLE)
    // On Windows: standard output pointed at standard input's handle (a validator's child writes its output
    // and its errors into one pipe: the one handle for both).
    if (event == 0x00000002)
        SetStdHandle(STD_OUTPUT_HANDLE, GetStdHandle(STD_INPUT_HANDLE));
#endif
#if defined(FIXTURE_HANGS_IN_EVENT)
    // A bit the fixture never subscribed to: only a host that sends every value finds this.
    if (event == 0x00000100)
        while (true)
            std::this_thread::sleep_for(std::chrono::seconds(1));
#endif
    return NoError;
}

GSErrCode PaletteCallback(Int32 referenceID, API_PaletteMessageID message, UInt8* result) {
    if (referenceID != PaletteReference)
        return NoError;
    switch (message) {
    case 1:
    case 2:
        showOnRestore = ThePalette().IsVisible();
        if (message == 1)
            Show(false);
        else
            ThePalette().Hide();
        break;
    case 3:
        if (showOnRestore)
            ThePalette().Show();
        break;
    case 6:
        showOnRestore = true;
        Show(true);
        break;
    case 7:
        *result = ThePalette().IsVisible() ? 1 : 0;
        break;
#if defined(FIXTURE_CRASHES_ON_MESSAGE)
    case 8:
        // A message the fixture does not know, answered by writing through a pointer it never set.
        {
            volatile int* nowhere = nullptr;
            *nowhere = 8;
        }
        break;
#endif
    default:
        break;
    }
    return NoError;
}

Int32 DescribeAddOn(API_AddOnDescription* description) {
    if (!ACAPI_IsServiceTableHandedOver())
        return API_AddOnLoad_Declined;
    RSGetIndString_ParamAdapter(&description->name, 32000, 1, OwnResources().module);
    RSGetIndString_ParamAdapter(&description->description, 32000, 2, OwnResources().module);
    return API_AddOnLoad_Normal;
}

GSErrCode RegisterInterface(void*) {
    if (!ACAPI_IsServiceTableHandedOver())
        return APIERR_NOTHANDEDOVER;
#if defined(FIXTURE_THROWS_IN_ENTRY_POINT)
    // Asked again before a release, it throws rather than say so with a code.
    if (++registrations > 1)
        throw std::logic_error("the fixture's menus are registered already");
#endif
    ACAPI_Register_Menu(PaletteMenu, 0, API_MenuPlacement_Window, 0);
    return ACAPI_Register_Menu(NoticeMenu, 0, API_MenuPlacement_Tools, 0);
}

GSErrCode Initialize(void*) {
    if (!ACAPI_IsServiceTableHandedOver())
        return APIERR_NOTHANDEDOVER;
#if defined(FIXTURE_MENU_IN_INITIALIZE)
    ACAPI_Register_Menu(32502, 0, API_MenuPlacement_Tools, 0);
#endif
#if defined(FIXTURE_CHANGES_LOCALE)
    std::setlocale(LC_ALL, TestPlatform::OtherLocale);
#endif
#if defined(FIXTURE_READS_HOST_TABLE_AFTER_RELEASE)
    // Initialised again after a release, it installs its handler through the table the host handed over.
    if (released) {
        released = false;
        return hostTable->installMenuHandler(PaletteMenu, &MenuHandler);
    }
#endif
    ACAPI_Install_MenuHandler(PaletteMenu, &MenuHandler);
    ACAPI_Install_MenuHandler(NoticeMenu, &MenuHandler);
    ACAPI_Notify_CatchProjectEvent(EventMask, &EventHandler);
    return ACAPI_RegisterModelessWindow(PaletteReference, &PaletteCallback, 0x3F7,
                                        GS::Guid("6E0F2A51-8C3B-4D17-9A2E-5B7C1D3F4E60"));
}

GSErrCode ReleaseAddOn(void*, void*) {
    if (!ACAPI_IsServiceTableHandedOver())
        return APIERR_NOTHANDEDOVER;
    released = true;
    registrations = 0;
    return HostUnregisterModelessWindow(PaletteReference);
}

} // namespace

FIXTURE_EXPORT void GetExportedFuncAddrs(API_EntryTable* table) {
    std::memset(table, 0, sizeof(API_EntryTable));
    table->interfaceStamp = API_InterfaceStamp;
    table->buildStamp = API_BuildStamp;
    table->describeAddOn = &DescribeAddOn;
    table->registerInterface = &RegisterInterface;
    table->initialize = &Initialize;
    table->releaseAddOn = &ReleaseAddOn;
}

FIXTURE_EXPORT GSErrCode SetImportedFuncAddrs(const API_ServiceTable* table) {
    OwnResources();
    ACAPI_SetServiceTable(table);
    hostTable = table;
#if defined(FIXTURE_LEAKS_PER_LOAD)
    // A buffer for nothing in particular, never given back.
    static_cast<void>(GS::MemoryManager::Allocate(64));
#endif
    return NoError;
}

#if defined(FIXTURE_EXPORTS_THIRD_SYMBOL)
// A helper the developer meant to keep inside the module.
FIXTURE_EXPORT int FixtureVersion() {
    return 1;
}
#endif
