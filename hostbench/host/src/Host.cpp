// The host's own life and the module's: loading, hand-over, the four entry points, release and unload.
#include <Bench/Host.hpp>

#include "HostState.hpp"
#include "ModuleCall.hpp"
#include "ServiceTable.hpp"

#include <Bench/HostCode.hpp>
#include <Bench/Utf8Path.hpp>
#include <GSRoot/HostSide.hpp>
#include <RS/HostSide.hpp>
#include <RS/RS.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace Bench {

namespace {

void ReceiveDebugLog(const char* text, void* userData) {
    try {
        static_cast<Host::State*>(userData)->ReceiveLog(text);
    } catch (...) {
        // The sink must not throw; a line lost to a failed allocation is all that happens.
    }
}

std::string CodeText(GSErrCode code) {
    return FormatHostCode(code);
}

std::string Hex32(UInt32 value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

std::string Hex8(UInt8 value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(value));
    return text;
}

// Refuses to call an entry point the host does not have: before GetExportedFuncAddrs, or from a table whose
// stamps or entries are not what the host needs (it would call whatever the module left there).
void RequireEntryPoints(const Host::State& state) {
    // The order gives the clearest message: no module first, then no table, then a table that
    // fails the check.
    state.RequireLoaded();
    if (!state.entriesFetched)
        throw Error("the host has no entry points yet: GetExportedFuncAddrs first");
    try {
        // Checked at each call and not just in Open, because FetchEntryTable can refill the table
        // without checking it.
        state.library->CheckEntryTable(state.entries);
    } catch (const ModuleError& error) {
        throw Error(std::string("the host calls no entry point: ") + error.what());
    }
}

// Unloading, with the module's static destruction checked like any call into it, and the host forgetting
// everything of the module's.
void DropModule(Host::State& state) {
    state.phase = Phase::Unloading;
    {
        // The inner block ends the scope right after the unload, so the clean-up below is not
        // counted as a call into the module.
        ModuleCallScope scope(state, "the module's static destruction");
        state.library.reset();
    }
    state.FlushForeign(true);
    // Needs the handle, so the handle is invalidated only afterwards.
    RSRemoveModuleImageCache(state.resources);
    state.resources = InvalidResModule;
    // The entry points lie in the library that was just unloaded. With the table zeroed and
    // entriesFetched false, RequireEntryPoints refuses any call until a new table is fetched. The
    // menus, windows and event handler below go for the same reason. modulePath is left to the
    // callers, since Unload still prints it.
    std::memset(&state.entries, 0, sizeof state.entries);
    state.entriesFetched = false;
    state.handedOver = false;
    state.released = false;
    state.menus.clear();
    state.windows.clear();
    state.eventMask = 0;
    state.eventHandler = nullptr;
    state.phase = Phase::NotLoaded;
}

} // namespace

std::string PlacementName(Int32 placement) {
    if (placement == API_MenuPlacement_Window)
        return "window menu";
    if (placement == API_MenuPlacement_Tools)
        return "add-on menu";
    return "placement " + std::to_string(placement);
}

Host::Host(Project project) : state(std::make_unique<State>(std::move(project))) {
    // Comes before the global hooks are set: when this throws, ~Host does not run, so nothing of
    // the host that is already active may have been replaced by then.
    if (!ActivateHost(state.get()))
        throw Error("another bench host exists: only one may run at a time");
    GS::SetDebugLogSink(&ReceiveDebugLog, state.get());
    // The sink and the listener now point into this State, so both must be taken back before it is
    // destroyed; the earlier listener is kept for that.
    state->previousListener = DG::Driver::SetListener(&state->toolkitListener);
}

Host::~Host() {
    try {
        // Only a running module gets its ReleaseAddOn here; one that was opened but never
        // initialized is just unloaded.
        if (state->phase == Phase::Running)
            Release();
        Unload();
    } catch (...) {
        // Nothing is left to tell: the transcript goes with the host.
    }
    // These settings are held by the libraries and not by State, so they would outlast this host
    // and reach the next one.
    for (const auto& [type, id] : state->failingResources)
        RSWithholdResource(type, id, false);
    GS::FailNextNumberConversions(0);
    GS::FailNextTextFormats(0);
    // The state member is destroyed only after this body, so the hooks are detached while what
    // they point to still exists.
    DG::Driver::SetListener(state->previousListener);
    GS::SetDebugLogSink(nullptr, nullptr);
    DeactivateHost(state.get());
}

// ----- The module's lifecycle

void Host::Load(const std::filesystem::path& module) {
    // The codes that HandOver, RegisterInterface and Initialize return do not stop the sequence;
    // only a declined description or an exception does. A module that declines stays loaded, so it
    // can still be inspected and must still be unloaded.
    Open(module);
    HandOver();
    if (Describe() == API_AddOnLoad_Declined) {
        state->Note("the module declined to load: the host goes no further");
        return;
    }
    RegisterInterface();
    Initialize();
}

void Host::Open(const std::filesystem::path& module) {
    OpenLibrary(module);
    FetchEntryTable();
    try {
        state->library->CheckEntryTable(state->entries);
    } catch (const ModuleError& error) {
        // DropModule takes the host back to Phase::NotLoaded but keeps the path, which is
        // therefore cleared here before the same ModuleError goes on to the caller.
        state->Note(error.what());
        DropModule(*state);
        state->modulePath.clear();
        throw;
    }
}

void Host::OpenLibrary(const std::filesystem::path& module) {
    if (state->library)
        throw Error("a module is loaded already: " + Quoted(Utf8(state->modulePath)));
    // Set before the library is opened, because the module's static initialisation already runs
    // inside ModuleLibrary::Open.
    state->phase = Phase::Loading;
    {
        ModuleCallScope scope(*state, "the module's static initialisation");
        try {
            state->library = ModuleLibrary::Open(module);
        } catch (...) {
            // A failed open leaves library null and modulePath untouched, so going back to this
            // phase is enough to allow another attempt.
            state->phase = Phase::NotLoaded;
            throw;
        }
    }
    state->modulePath = module;
    state->phase = Phase::Loaded;
    state->Note("module loaded: " + Quoted(Utf8(module)));
    std::memset(&state->entries, 0, sizeof state->entries);
    state->entriesFetched = false;
    // A file without resources is no failure: the module stays loaded and only a note is written.
    state->resources = RSOpenResourceFile(Utf8(module).c_str());
    if (state->resources == InvalidResModule)
        state->Note("the module file carries no resources: its menus cannot be built");
}

const API_EntryTable& Host::FetchEntryTable(UInt8 pattern) {
    state->RequireLoaded();
    // Fields the module leaves alone keep the pattern, which tells them from ones it set to null:
    // with pattern 0xCD an untouched interfaceStamp reads 0xCDCDCDCD.
    std::memset(&state->entries, pattern, sizeof state->entries);
    API_GetExportedFuncAddrsProc* getExported = state->library->GetExportedFuncAddrs();
    CallModule(
        *state, API_GetExportedFuncAddrsName, "entry table",
        [&] {
            getExported(&state->entries);
            return 0;
        },
        [&](int) {
            return "stamps " + Hex32(state->entries.interfaceStamp) + " and " +
                   std::to_string(state->entries.buildStamp);
        });
    // Says only that the export was called, whatever it wrote; CheckEntryTable judges the
    // contents.
    state->entriesFetched = true;
    return state->entries;
}

const API_EntryTable& Host::EntryTable() const {
    return state->entries;
}

std::vector<std::string> Host::ModuleExports() const {
    state->RequireLoaded();
    // The qualification is needed, since the member's own name hides the free function here.
    return Bench::ModuleExports(state->modulePath);
}

void Host::ActAsOlderHost(std::optional<UInt32> services) {
    // Takes effect at the next HandOver; nullopt goes back to the whole table.
    state->olderTableServices = services;
    state->transcript.Add(LineKind::Fault,
                          services ? "the host hands over an older host's service table of " +
                                         std::to_string(*services) + " services"
                                   : std::string("the host hands over its whole service table again"));
}

void Host::OverwriteServiceTable(UInt8 pattern) {
    // HandOver passes a pointer to this very table, so a module that kept the pointer instead of
    // copying the entries now reads the pattern.
    std::memset(&state->table, pattern, sizeof state->table);
    state->transcript.Add(LineKind::Fault,
                          "the host overwrites its own copy of the service table with " + Hex8(pattern));
}

GSErrCode Host::HandOver() {
    state->RequireLoaded();
    // Built afresh each time, so an earlier OverwriteServiceTable does not reach this hand-over.
    // The table lives in State and so outlasts the call.
    state->table = BuildServiceTable(state->removedServices);
    const std::size_t offered = OperationCount - state->removedServices.count();
    std::string arguments = std::to_string(offered) + " of " + std::to_string(OperationCount) + " services";
    for (const Operation operation : AllOperations()) {
        if (state->removedServices.test(static_cast<std::size_t>(operation)))
            arguments += ", no " + std::string(OperationName(operation));
    }
    const API_ServiceTable* handed = &state->table;
    if (state->olderTableServices) {
        // An older host's table ends after its last service: exactly that many bytes, so that a module
        // reading past them reads past the allocation.
        const std::size_t services = std::min<std::size_t>(*state->olderTableServices, OperationCount);
        // The header up to the first service plus one pointer per service: 3 services with 8-byte
        // pointers give offsetof + 24 bytes. The min above limits a larger request to
        // OperationCount, so the copy never reads past the table.
        const std::size_t size = offsetof(API_ServiceTable, registerMenu) + services * sizeof(void*);
        state->olderTable.assign(reinterpret_cast<const unsigned char*>(&state->table),
                                 reinterpret_cast<const unsigned char*>(&state->table) + size);
        const auto tableSize = static_cast<UInt32>(size);
        // The copied bytes still carry the full table's size, so the field is overwritten with the
        // shortened one.
        std::memcpy(state->olderTable.data() + offsetof(API_ServiceTable, tableSize), &tableSize,
                    sizeof tableSize);
        handed = reinterpret_cast<const API_ServiceTable*>(state->olderTable.data());
        arguments = "an older host's table of " + std::to_string(size) + " bytes, " +
                    std::to_string(services) + " services";
    }
    API_SetImportedFuncAddrsProc* setImported = state->library->SetImportedFuncAddrs();
    const auto result = CallModule(
        *state, API_SetImportedFuncAddrsName, arguments, [&] { return setImported(handed); }, CodeText);
    // A module that refused the table has none: its entry points do nothing.
    state->handedOver = result == NoError;
    // Only the first hand-over advances the phase, even if the module refused the table; handing
    // over again later, say while running, leaves the phase as it is.
    if (state->phase == Phase::Loaded)
        state->phase = Phase::HandedOver;
    return result.value_or(APIERR_BADPARS);
}

Int32 Host::Describe() {
    RequireEntryPoints(*state);
    const Phase previous = state->phase;
    // Set for the length of the call only and then restored, so describing can be repeated at any
    // stage; RegisterInterface does the same.
    state->phase = Phase::Describing;
    API_AddOnDescription description;
    const auto result = CallModule(
        *state, "DescribeAddOn", "description", [&] { return state->entries.describeAddOn(&description); },
        [&](Int32 code) {
            return std::to_string(code) + " name " + Quoted(description.name.ToUtf8()) + " description " +
                   Quoted(description.description.ToUtf8());
        });
    state->phase = previous;
    // The record is local to this call, so its texts are copied out as UTF-8. A call that gave no
    // result counts as declined, which makes Load stop.
    state->description = AddOnDescription{result.value_or(API_AddOnLoad_Declined), description.name.ToUtf8(),
                                          description.description.ToUtf8()};
    return state->description.loadBehaviour;
}

GSErrCode Host::RegisterInterface() {
    RequireEntryPoints(*state);
    const Phase previous = state->phase;
    state->phase = Phase::Registering;
    const auto result = CallModule(
        *state, "RegisterInterface", "", [&] { return state->entries.registerInterface(nullptr); }, CodeText);
    state->phase = previous;
    return result.value_or(APIERR_BADPARS);
}

GSErrCode Host::Initialize() {
    RequireEntryPoints(*state);
    const Phase previous = state->phase;
    state->phase = Phase::Initializing;
    // The context the module keeps until ReleaseAddOn: the host's own state, opaque to the module.
    void* context = state.get();
    const auto result = CallModule(
        *state, "Initialize", "context", [&] { return state->entries.initialize(context); }, CodeText);
    // Without a service table the module can have done nothing: it is not running.
    state->phase = state->handedOver ? Phase::Running : previous;
    // Initialize's own code is not looked at: even after an error the module counts as running if
    // it has its service table, so ~Host releases it, and Unload notes a missing ReleaseAddOn.
    state->released = false;
    return result.value_or(APIERR_BADPARS);
}

GSErrCode Host::Release() {
    RequireEntryPoints(*state);
    // The call would return into a module already released; Unload refuses for the same reason, as
    // the code itself would be gone.
    if (state->moduleCallDepth > 0)
        throw Error("cannot release the module while a call into it is running");
    state->phase = Phase::Releasing;
    const auto result = CallModule(
        *state, "ReleaseAddOn", "", [&] { return state->entries.releaseAddOn(nullptr, nullptr); }, CodeText);
    // Reached whatever code the module returned, so a failed release is not tried again by ~Host.
    state->phase = Phase::Released;
    state->released = true;
    for (const ModelessWindow& window : state->windows)
        state->Note("the host drops modeless window " + std::to_string(window.referenceId) +
                    ", which the module left registered");
    state->windows.clear();
    state->menus.clear();
    state->eventMask = 0;
    state->eventHandler = nullptr;
    return result.value_or(APIERR_BADPARS);
}

void Host::Unload() {
    // Makes a second call harmless, and lets ~Host call this without asking whether a module is
    // loaded.
    if (!state->library)
        return;
    if (state->moduleCallDepth > 0)
        throw Error("cannot unload the module while a call into it is running");
    // Read before DropModule, which resets the flag.
    if (!state->released)
        state->Note("unloading without ReleaseAddOn");
    DropModule(*state);
    state->Note("module unloaded: " + Quoted(Utf8(state->modulePath)));
    state->modulePath.clear();
}

bool Host::IsLoaded() const {
    return state->library != nullptr;
}

Phase Host::GetPhase() const {
    return state->phase;
}

const std::filesystem::path& Host::ModulePath() const {
    return state->modulePath;
}

const AddOnDescription& Host::Description() const {
    // Holds what the last Describe stored; unloading does not clear it.
    return state->description;
}

GSResModule Host::ModuleResources() const {
    return state->resources;
}

// ----- Plain access

Project& Host::GetProject() {
    return state->project;
}

const Project& Host::GetProject() const {
    return state->project;
}

Transcript& Host::GetTranscript() {
    return state->transcript;
}

const Transcript& Host::GetTranscript() const {
    return state->transcript;
}

const Faults& Host::GetFaults() const {
    return state->faults;
}

void Host::SetOptions(const HostOptions& options) {
    state->options = options;
}

const HostOptions& Host::Options() const {
    return state->options;
}

const std::optional<std::string>& Host::FirstViolation() const {
    return state->firstViolation;
}

std::size_t Host::ViolationCount() const {
    return state->violationCount;
}

const std::optional<std::string>& Host::FirstToolkitFailure() const {
    return state->firstToolkitFailure;
}

bool Host::HasFailed() const {
    return state->firstViolation.has_value() || state->firstToolkitFailure.has_value();
}

std::optional<std::string> Host::FailureReason() const {
    // A violation takes precedence over a toolkit failure, even if the toolkit failure came first.
    if (state->firstViolation)
        return state->firstViolation;
    return state->firstToolkitFailure;
}

} // namespace Bench
