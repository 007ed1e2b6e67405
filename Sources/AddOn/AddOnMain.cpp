#include "AddOnMain.hpp"

#include "Alerts.hpp"
#include "Boundaries.hpp"
#include "Errors.hpp"
#include "LayerManagerDialog.hpp"
#include "LayerManagerPalette.hpp"
#include "ModuleFilePath.hpp"
#include "PaletteControl.hpp"
#include "ResourceIds.hpp"

#include <ACAPI/ACAPI.hpp>
#include <GSRoot/DBPrintf.hpp>
#include <GSRoot/UniString.hpp>
#include <RS/RS.hpp>

#include <cstring>
#include <optional>

#ifndef QMR_VERSION
#error "QMR_VERSION must name the add-on's version"
#endif

namespace {

Int32 SumOfWords(const GS::Guid& guid) {
    UInt32 sum = 0;
    for (int word = 0; word < 4; ++word)
        sum += guid.GetWord(word);
    return static_cast<Int32>(sum);
}

} // namespace

// Defined in this order on purpose: the reference id is computed from the guid.
const GS::Guid PaletteGuid("E4A229BD-4A98-4205-B5F5-09DF891811E0");
const Int32 PaletteReferenceId = SumOfWords(PaletteGuid);
GSResModule ResourceModule = InvalidResModule;

namespace {

// The module's hold on its resources and on the host, from load to unload. Being a static object, it opens
// the resource image before the host can call anything, and closes it when the module is unloaded.
class ModuleLifetime {
public:
    // Run by the loader, when the host loads and unloads the module: nothing may be thrown from them.
    ModuleLifetime() noexcept;
    ~ModuleLifetime();
    ModuleLifetime(const ModuleLifetime&) = delete;
    ModuleLifetime& operator=(const ModuleLifetime&) = delete;

    // The host's context is opaque to the add-on: only whether it is still held tells anything, at unload.
    void HoldContext(void* context);
    void ForgetContext();
    // Closes the resource image and reports a context still held, then forgets it; once only.
    void End() noexcept;

private:
    ModuleFilePath moduleFilePath;
    std::optional<void*> hostContext; // from Initialize until ReleaseAddOn
};

// Any address inside the module tells the resource manager which module it is.
GSInstance ModuleInstance() {
    return reinterpret_cast<GSInstance>(&SumOfWords);
}

ModuleLifetime::ModuleLifetime() noexcept {
    ResourceModule = RSInitModuleImageCache(ModuleInstance());
    moduleFilePath.Take(ModuleInstance());
}

ModuleLifetime::~ModuleLifetime() {
    End();
}

void ModuleLifetime::End() noexcept {
    if (ResourceModule != InvalidResModule) {
        RSRemoveModuleImageCache(ResourceModule);
        ResourceModule = InvalidResModule;
    }
    // A context still held means the host unloaded the module without ever releasing it; the context goes
    // with this object.
    if (hostContext.has_value())
        DBPrintf("Abnormal add-on termination (\"%s\")\n", moduleFilePath.Utf8());
    hostContext.reset();
}

void ModuleLifetime::HoldContext(void* context) {
    hostContext = context;
}

void ModuleLifetime::ForgetContext() {
    hostContext.reset();
}

ModuleLifetime moduleLifetime;

} // namespace

ModuleUnload::~ModuleUnload() {
    moduleLifetime.End();
}

namespace {

// ---------------------------------------------------------------------------------------------------------
// Commands

void TogglePalette() {
    try {
        LayerManagerPalette& palette = GetLayerManagerPalette();
        if (palette.IsVisible())
            palette.HideUnchecked();
        else
            palette.ShowChecked();
    } catch (const PaletteError&) {
        ShowAlert(AlertIds::UnexpectedAddOnError);
    }
}

void OpenLayerManagerDialog() {
    try {
        LayerManagerDialog dialog(ResourceModule, ResourceIds::LayerManagerDialog);
        if (dialog.GetId() == 0)
            throw DialogError();
        dialog.Invoke();
    } catch (const DialogError&) {
        ShowAlert(AlertIds::UnexpectedAddOnError);
    } catch (const std::exception&) {
        // The dialog could not be filled (the combinations could not be listed, memory ran out): it simply
        // does not open.
    }
}

// ---------------------------------------------------------------------------------------------------------
// Handlers

GSErrCode MenuCommandHandler(const API_MenuParams* params) noexcept {
    if (params == nullptr)
        return NoError;
    RunUserCommand([menu = params->menuResID] {
        switch (menu) {
        case ResourceIds::PaletteMenu:
            TogglePalette();
            break;
        case ResourceIds::SaveToLastUsedMenu:
            GetLayerManagerPalette().SaveToLastUsed();
            break;
        case ResourceIds::LayerManagerMenu:
            OpenLayerManagerDialog();
            break;
        default:
            break;
        }
    });
    return NoError;
}

// The eight events the add-on reacts to; each by its exact value.
constexpr GSFlags ProjectEventMask =
    API_ProjectEvent_New | API_ProjectEvent_Open | API_ProjectEvent_Save | API_ProjectEvent_Quit |
    API_ProjectEvent_Close | API_ProjectEvent_SharedProjectChange | API_ProjectEvent_AttributeChanged |
    API_ProjectEvent_LayerCombinationChanged;

// Only the listed values create the palette object; the list is refreshed before the tracking looks for
// the last-used combination's row in it.
void ReactToProjectEvent(API_NotifyEventID event) {
    switch (event) {
    case API_ProjectEvent_New:
    case API_ProjectEvent_Open:
    case API_ProjectEvent_Save:
    case API_ProjectEvent_SharedProjectChange: {
        LayerManagerPalette& palette = GetLayerManagerPalette();
        palette.RefreshList();
        palette.TrackCurrentCombination();
        break;
    }
    case API_ProjectEvent_Quit:
    case API_ProjectEvent_Close: {
        LayerManagerPalette& palette = GetLayerManagerPalette();
        palette.ResetLastUsed();
        palette.ClearList();
        break;
    }
    case API_ProjectEvent_AttributeChanged:
    case API_ProjectEvent_LayerCombinationChanged:
        GetLayerManagerPalette().TrackCurrentCombination();
        break;
    default:
        break;
    }
}

GSErrCode ProjectEventHandler(API_NotifyEventID event, Int32 /*param*/) noexcept {
    RunHostReaction([event] { ReactToProjectEvent(event); });
    return NoError;
}

// ---------------------------------------------------------------------------------------------------------
// Entry points

Int32 DescribeAddOn(API_AddOnDescription* description) noexcept {
    if (!ACAPI_IsServiceTableHandedOver() || description == nullptr)
        return API_AddOnLoad_Declined;
    try {
        RSGetIndString_ParamAdapter(&description->name, ResourceIds::AddOnInfoStrings, 1, ResourceModule);
        GS::UniString format;
        if (RSGetIndString_ParamAdapter(&format, ResourceIds::AddOnInfoStrings, 2, ResourceModule))
            description->description = GS::UniString::Printf(format, QMR_VERSION);
    } catch (...) {
        // Out of memory while describing: the add-on still loads, only its description may be missing.
    }
    return API_AddOnLoad_Normal;
}

GSErrCode RegisterMenu(GSResID menu, Int32 placement, const char* commandWord) {
    const GSErrCode result = ACAPI_Register_Menu(menu, 0, placement, 0);
    if (result != NoError)
        DBPrintf("QMR: RegisterInterface() ACAPI_Register_Menu %s failed with err: %d\n", commandWord,
                 result);
    return result;
}

// Every menu is registered whatever became of the others; only the last one's result reaches the host.
GSErrCode RegisterInterface(void* /*unused*/) noexcept {
    if (!ACAPI_IsServiceTableHandedOver())
        return APIERR_NOTHANDEDOVER;
    RegisterMenu(ResourceIds::PaletteMenu, API_MenuPlacement_Window, "PALETTE");
    RegisterMenu(ResourceIds::SaveToLastUsedMenu, API_MenuPlacement_Tools, "SAVE");
    return RegisterMenu(ResourceIds::LayerManagerMenu, API_MenuPlacement_Tools, "DIALOG");
}

GSErrCode LogInitializeFailure(GSErrCode result, const char* what) {
    if (result != NoError)
        DBPrintf("QMR: Initialize() %s failed with error: %d\n", what, result);
    return result;
}

// Everything the host offers a palette but docking: the palette floats where the user put it.
constexpr GSFlags PaletteControlWord =
    API_PaletteControl_Dismiss | API_PaletteControl_Suspend | API_PaletteControl_Busy |
    API_PaletteControl_Present | API_PaletteControl_Query | API_PaletteControl_KeepPlace |
    API_PaletteControl_MenuItem | API_PaletteControl_InFront | API_PaletteControl_Resize;

GSErrCode Initialize(void* hostContext) noexcept {
    if (!ACAPI_IsServiceTableHandedOver())
        return APIERR_NOTHANDEDOVER;
    moduleLifetime.HoldContext(hostContext);
    LogInitializeFailure(ACAPI_Install_MenuHandler(ResourceIds::PaletteMenu, MenuCommandHandler),
                         "ACAPI_Install_MenuHandler PALETTE");
    LogInitializeFailure(ACAPI_Install_MenuHandler(ResourceIds::SaveToLastUsedMenu, MenuCommandHandler),
                         "ACAPI_Install_MenuHandler SAVE");
    LogInitializeFailure(ACAPI_Install_MenuHandler(ResourceIds::LayerManagerMenu, MenuCommandHandler),
                         "ACAPI_Install_MenuHandler DIALOG");
    LogInitializeFailure(ACAPI_Notify_CatchProjectEvent(ProjectEventMask, ProjectEventHandler),
                         "ACAPI_Notify_CatchProjectEvent");
    return LogInitializeFailure(ACAPI_RegisterModelessWindow(PaletteReferenceId, PaletteControlCallback,
                                                             PaletteControlWord, PaletteGuid),
                                "ACAPI_RegisterModelessWindow");
}

GSErrCode ReleaseAddOn(void* /*unused1*/, void* /*unused2*/) noexcept {
    if (!ACAPI_IsServiceTableHandedOver())
        return APIERR_NOTHANDEDOVER;
    const GSErrCode result = HostUnregisterModelessWindow(PaletteReferenceId);
    moduleLifetime.ForgetContext();
    return result;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// The module's two exports

API_EXPORT void GetExportedFuncAddrs(API_EntryTable* table) noexcept {
    if (table == nullptr)
        return;
    std::memset(table, 0, sizeof(API_EntryTable));
    table->interfaceStamp = API_InterfaceStamp;
    table->describeAddOn = DescribeAddOn;
    table->registerInterface = RegisterInterface;
    table->initialize = Initialize;
    table->releaseAddOn = ReleaseAddOn;
    table->buildStamp = API_BuildStamp;
}

// A table that does not fit this module (null, of another major version, smaller than the one it was built
// for) is refused and not used; a newer host's longer table is read only as far as this module knows it.
API_EXPORT GSErrCode SetImportedFuncAddrs(const API_ServiceTable* table) noexcept {
    return ACAPI_SetServiceTable(table);
}
