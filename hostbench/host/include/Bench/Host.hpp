// The bench host: it loads a module exactly as the host does, hands it the service table, answers every
// service from its project, sends it menu commands, project events and palette messages, and writes all of it
// to the transcript while checking that the module behaves.
//
// One Host at a time: the service table's slots are plain C functions, and they reach the one Host that
// exists. Constructing a second one while another lives throws Bench::Error.
//
// Threads: the host's user-interface thread, the one that constructed the Host. Services called from any
// other thread are refused and count as a violation.
//
// Loading, step by step (Load does all five; each step writes "call"/"ret" lines and returns what the module
// returned):
//   Open(path)           OpenLibrary, FetchEntryTable, stamp check; throws ModuleError (the module is
//   dropped)
//     OpenLibrary(path)  the library loaded and both exports (the module's static initialisation runs)
//     FetchEntryTable()  GetExportedFuncAddrs into a table the host filled with a byte of its choice
//   HandOver()           SetImportedFuncAddrs with the table (slots taken out by RemoveService emptied)
//   Describe()           DescribeAddOn
//   RegisterInterface()  RegisterInterface: menus are built from the module's "STRS" resources
//   Initialize()         Initialize: handlers, event subscription, modeless windows; then running
// and at the end:
//   Release()            ReleaseAddOn; afterwards the host forgets the module's menus, handlers and windows
//   Unload()             the library unloaded (the module's static destruction; done by the destructor too)
// The steps may be called in any order, so that a test can call an entry point too early, twice or after
// the release; the module's answer is what it is. An entry point is called only from an entry table that
// GetExportedFuncAddrs filled with the host's stamps and four entries (else Bench::Error): the host never
// jumps to what the module left unwritten. Initialize makes the module running only once a service table
// was handed over. Release and Unload throw Bench::Error while a call into the module is running (from
// a step source inside a modal dialog, say): the host never pulls the module out from under itself.
//
// Module faults never escape as exceptions: an exception that leaves a call into the module, a service called
// in the wrong phase, a changed locale, signal handler or environment, a handler that returns non-zero, are
// violations: the first is kept (FirstViolation), each is shown in the transcript as a "check" line, and the
// run has failed (HasFailed). Failures the toolkit reports (a modal window left open with no user action
// left, an exception out of a notification) fail the run as well.
#pragma once

#include <ACAPI/ACAPI.hpp>
#include <Bench/Checks.hpp>
#include <Bench/Error.hpp>
#include <Bench/Faults.hpp>
#include <Bench/Module.hpp>
#include <Bench/Operation.hpp>
#include <Bench/Project.hpp>
#include <Bench/Transcript.hpp>
#include <GSRoot/Guid.hpp>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Bench {

// A misbehaving host, each way an explicit mode; all off at start.
struct HostMisbehaviour {
    bool deliversARecordTwice = false; // every enumeration delivers its first record again after the last
    bool allowsDuplicateNames = false; // a combination the module creates or renames may take a name in use
};

struct HostOptions {
    // A "host" line for every service call, with what it changed. Off where no one reads them (the
    // validator's thousand load cycles): then no call is formatted and no change is summarised.
    bool traceServiceCalls = true;
    // Compare locale, signal handlers and environment before and after each call into the module.
    bool checkProcessState = true;
};

// What DescribeAddOn answered.
struct AddOnDescription {
    Int32 loadBehaviour = 0; // DescribeAddOn's result: 2 normal, 0 declined
    std::string name;
    std::string description;
};

struct Menu {
    Int16 resourceId = 0;
    Int16 promptId = 0;
    Int32 placement = 0;
    GSFlags menuFlags = 0;
    std::string resourceText; // string 1 of the "STRS" resource as stored
    std::string text;         // the same without its "^…" suffix: what the user sees
    GSFlags itemFlags = 0;    // item 1's flags as last set with HostSetMenuItemFlags
    API_MenuCommandHandlerProc* handler = nullptr;
};

// "window menu" (12), "add-on menu" (6), or "placement 3".
std::string PlacementName(Int32 placement);

struct ModelessWindow {
    Int32 referenceId = 0;
    API_PaletteControlCallbackProc* callback = nullptr;
    GSFlags controlFlags = 0;
    GS::Guid guid;
};

struct PaletteMessageResult {
    GSErrCode result = 0;
    UInt8 resultByte = 0;           // the byte after the call; the host passes it as 0xFF
    bool resultByteWritten = false; // whether the module changed it
};

constexpr UInt8 PaletteResultByteBefore = 0xFF;

// One entry of a layer-state table as the module passed it.
struct WrittenEntry {
    API_AttributeIndex layer = 0;
    UInt16 flags = 0;
    UInt16 filler = 0;
    Int32 intersectionGroup = 0;
    bool operator==(const WrittenEntry&) const = default;
};

// The record a create or modify passed, as the host received it, before it did anything with it.
struct WrittenRecord {
    std::size_t transcriptLine = 0; // the transcript's size when the call came
    API_AttrTypeID type = 0;
    API_AttributeIndex index = 0;
    GSFlags flags = 0;
    std::optional<std::string> name; // nothing: a null name pointer
    Int32 typeField = 0;             // a combination's layer count, a layer's intersection group
    bool definitions = false;        // whether a definitions record came with it
    // The layer-state table, ascending by layer index; nothing when no table was passed.
    std::optional<std::vector<WrittenEntry>> table;
};

class Host {
public:
    // Installs the debug-log sink and the toolkit listener; throws Bench::Error when another Host exists.
    explicit Host(Project project = Project());
    // Releases the module when it is running, unloads it, and restores sink and listener.
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // ----- The project
    Project& GetProject();
    const Project& GetProject() const;
    // Replaces the open project. While the module is running, it gets the close event (0x40) for the old
    // project before and the open event (0x2) for the new one after, each when subscribed.
    void OpenProject(Project project);

    Transcript& GetTranscript();
    const Transcript& GetTranscript() const;
    const Faults& GetFaults() const;
    void SetOptions(const HostOptions& options);
    const HostOptions& Options() const;
    // Writes a "fault" line for each mode that changes; the modes hold for every project opened later too.
    void SetMisbehaviour(const HostMisbehaviour& misbehaviour);
    const HostMisbehaviour& Misbehaviour() const;

    // ----- The module (see the steps above)
    void Load(const std::filesystem::path& module);
    void Open(const std::filesystem::path& module);
    void OpenLibrary(const std::filesystem::path& module);
    // Fills the host's entry table with `pattern`, lets the module fill it, and returns it (see
    // DescribeEntryTable in <Bench/Module.hpp>). Throws Bench::Error when no module is loaded.
    const API_EntryTable& FetchEntryTable(UInt8 pattern = 0);
    const API_EntryTable& EntryTable() const;
    // The loaded module file's dynamic exports, sorted (ModuleExports in <Bench/Module.hpp>).
    std::vector<std::string> ModuleExports() const;
    GSErrCode HandOver();
    Int32 Describe();
    GSErrCode RegisterInterface();
    GSErrCode Initialize();
    GSErrCode Release();
    void Unload();

    bool IsLoaded() const;
    Phase GetPhase() const;
    const std::filesystem::path& ModulePath() const; // empty when none is loaded
    const AddOnDescription& Description() const;
    // The module file's resource image as the host reads it (InvalidResModule when none is loaded).
    GSResModule ModuleResources() const;

    // ----- The service table. A slot taken out is emptied: the module's call yields APIERR_MISSINGSERVICE,
    // as for an empty slot, and shows in the transcript as "OPERATION(emptied slot) -> 0x81060387 ...". When
    // the table was already handed over, it is handed over again at once.
    void RemoveService(Operation operation);
    void RestoreService(Operation operation);
    bool OffersService(Operation operation) const;
    // From the next hand-over on, the host hands over an older host's table, which ends after its first
    // `services` slots and says so in its tableSize (the interface stamp is the same); nothing: the whole
    // table again. A module must refuse a table smaller than it needs rather than read past it.
    void ActAsOlderHost(std::optional<UInt32> services);
    // The host overwrites its own copy of the table, the one it handed over, with `pattern`: a module that
    // kept the host's pointer instead of a copy now calls whatever that makes of its slots.
    void OverwriteServiceTable(UInt8 pattern = 0);

    // ----- Menus (registered by the module)
    const std::vector<Menu>& Menus() const;
    const Menu* FindMenu(Int16 resourceId) const;
    const Menu* FindMenu(std::string_view text) const; // the text the user sees, exactly
    // The user picks the menu item: its handler runs with (resourceId, itemIndex). Returns the handler's
    // code. Throws Bench::Error when the module is not running, or the menu is unknown or has no handler.
    GSErrCode RunMenu(Int16 resourceId, Int16 itemIndex = 1);
    GSErrCode RunMenu(std::string_view text);
    // A misbehaving host: a menu command for `resourceId`, which the module did not register, to the handler
    // of its first menu that has one. Throws Bench::Error when the module is not running or installed none.
    GSErrCode RunUnregisteredMenu(Int16 resourceId, Int16 itemIndex = 1);

    // ----- Project events
    GSFlags EventMask() const; // 0 while none is subscribed
    // Sends `event` to the module's event handler when the module is running and the event has a bit in the
    // mask (or `evenIfNotSubscribed`, as a misbehaving host does). Returns the handler's code, or nothing
    // when it was not sent (the transcript says why).
    std::optional<GSErrCode> SendEvent(API_NotifyEventID event, Int32 param = 0,
                                       bool evenIfNotSubscribed = false);

    // ----- Modeless windows and palette messages (1 to 7)
    const std::vector<ModelessWindow>& ModelessWindows() const;
    // Sends `message` to the callback of the registered window `window` (default: the only one), passing
    // `passedReferenceId` as the first argument (default: that window's own id) and a result byte of 0xFF.
    // Throws Bench::Error when there is no such window or the module is not running.
    PaletteMessageResult SendPaletteMessage(API_PaletteMessageID message,
                                            std::optional<Int32> window = std::nullopt,
                                            std::optional<Int32> passedReferenceId = std::nullopt);

    // ----- What the module wrote: the latest record passed to HostCreateAttribute or HostModifyAttribute
    // (Bench::Error for another operation). Kept only while service calls are traced.
    const std::optional<WrittenRecord>& LastWritten(Operation operation) const;

    // ----- The user. Runs a toolkit driver action (DG::Driver) as a call into the module: process state is
    // checked around it. Exceptions (DG::Driver::Refused among them) pass through.
    void AsUser(const std::function<void()>& action);

    // ----- Fault injection (see <Bench/Faults.hpp>); each writes a "fault" line with the operation's rules.
    // A call that a rule hits returns the rule's code; its "host" line says "injected". ArmFault and
    // ArmFaultOnCall throw Bench::Error for a rule that cannot be (Faults::Arm says which).
    void ArmFault(Operation operation, const FaultRule& rule);
    void ArmFaultOnCall(Operation operation, UInt32 nth, const FaultRule& rule);
    void FailNext(Operation operation, GSErrCode code, UInt32 calls = 1, UInt32 passFirst = 0);
    void FailAlways(Operation operation, GSErrCode code);
    void ClearFault(Operation operation);
    void ClearFaults();
    // The n-th allocation through GS::MemoryManager from now fails (0 disarms). While a BenchWork lives, only
    // the module's allocations count: those made while its code runs, in a call into it or a notification
    // of its windows (the host's services it calls included), not those of the bench's own work around it.
    void FailNthAllocation(UInt64 n);
    // The bench's own work (a script's runner) while one lives; they nest.
    class BenchWork {
    public:
        explicit BenchWork(Host& host);
        ~BenchWork();
        BenchWork(const BenchWork&) = delete;
        BenchWork& operator=(const BenchWork&) = delete;

    private:
        Host& host;
    };
    // The module's resource of `type` ("GSDG", "GALR", "STRS", as a tag) and `id` fails to load, or loads
    // again: the toolkit then gives the module a window whose GetId is 0, an alert that shows nothing, a
    // string lookup that fails. Throws Bench::Error for a type that is not four characters. The host's own
    // reading of the module's menus meets the same. Withdrawn when the Host goes.
    void FailResource(const std::string& type, GSResID id, bool failing = true);
    // The next `count` number-to-text conversions (GS::valuetostr) fail, or the next `count` text formats
    // (GS::UniString::Printf) give the empty string (0 disarms); disarmed when the Host goes.
    void FailNumberConversions(UInt32 count);
    void FailTextFormats(UInt32 count);

    // ----- Checks
    const std::optional<std::string>& FirstViolation() const;
    std::size_t ViolationCount() const;
    // The first toolkit failure, if any.
    const std::optional<std::string>& FirstToolkitFailure() const;
    // A violation or a toolkit failure happened.
    bool HasFailed() const;
    // The first violation, else the first toolkit failure: what the CLI prints when the run failed.
    std::optional<std::string> FailureReason() const;

    // The bench's internals; not for callers.
    struct State;

private:
    std::unique_ptr<State> state;
};

} // namespace Bench
