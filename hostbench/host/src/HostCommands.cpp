// What the host does to the module while it runs: menus, project events, palette messages, user actions,
// projects opened, services taken out, faults armed.
#include <Bench/Host.hpp>

#include "HostState.hpp"
#include "ModuleCall.hpp"
#include "ServiceTable.hpp"

#include <Bench/Events.hpp>
#include <Bench/HostCode.hpp>
#include <GSRoot/HostSide.hpp>
#include <RS/HostSide.hpp>
#include <RS/RS.hpp>

#include <algorithm>
#include <cstdio>

namespace Bench {

namespace {

// Gives a menu's id and its display text, so a menu numbered 7 reads "menu 7" followed by the
// quoted text.
std::string MenuText(const Menu& menu) {
    return "menu " + std::to_string(menu.resourceId) + " " + Quoted(menu.text);
}

// Sixteen bytes are enough: "0x", eight digits and the terminating null take eleven. The zero
// padding keeps the width fixed, so 10 becomes 0x0000000A.
std::string Hex32(UInt32 value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

// A handler's result: 0 is the contract.
std::string HandlerResult(Host::State& state, const char* handler, GSErrCode code) {
    // A nonzero code is recorded as a violation but doesn't stop anything: the formatted code
    // still goes back to the caller for its transcript text.
    if (code != NoError)
        state.Violation(std::string(handler) + " returned " + FormatHostCode(code) + "; handlers return 0");
    return FormatHostCode(code);
}

std::string ProjectSummary(const Project& project) {
    // The current combination is looked up by its id, and a lookup that gives null is shown as
    // "none" instead of being dereferenced.
    const LayerCombination* current = project.FindCombination(project.CurrentCombination());
    return std::to_string(project.Layers().size()) + " layers, " +
           std::to_string(project.Combinations().size()) + " layer combinations, current " +
           (current != nullptr ? Quoted(current->name.ToUtf8()) : "none");
}

} // namespace

// ----- The project

void Host::OpenProject(Project project) {
    // Swaps the project between two events. Close goes out while the old project is still in
    // place, so a handler that asks about the project sees the one being closed, and Open follows
    // once the new one is there. Outside the Running phase both are skipped, because SendEvent
    // would throw.
    const bool running = state->phase == Phase::Running;
    if (running)
        SendEvent(ProjectEvent_Close);
    state->project = std::move(project);
    // The incoming project brings its own duplicate-name setting, so the host's current switch has
    // to be applied again after each replacement.
    state->project.AllowDuplicateCombinationNames(state->misbehaviour.allowsDuplicateNames);
    state->Note("project opened: " + ProjectSummary(state->project));
    if (running)
        SendEvent(ProjectEvent_Open);
}

// ----- A misbehaving host

void Host::SetMisbehaviour(const HostMisbehaviour& misbehaviour) {
    // Adds a line only for a switch that really changes, so setting the same misbehaviour twice
    // leaves no second line. It compares old with new, which is why both calls come before the
    // assignment that overwrites the old values.
    const auto tell = [this](bool before, bool after, const char* what) {
        if (before != after)
            state->transcript.Add(LineKind::Fault,
                                  std::string(after ? "the host now " : "the host no longer ") + what);
    };
    tell(state->misbehaviour.deliversARecordTwice, misbehaviour.deliversARecordTwice,
         "delivers the first record of every enumeration twice");
    tell(state->misbehaviour.allowsDuplicateNames, misbehaviour.allowsDuplicateNames,
         "lets a combination take a name that another one has");
    state->misbehaviour = misbehaviour;
    // The duplicate-name switch takes effect inside the project, so storing the new misbehaviour
    // alone would leave the open project on the old rule.
    state->project.AllowDuplicateCombinationNames(misbehaviour.allowsDuplicateNames);
}

const HostMisbehaviour& Host::Misbehaviour() const {
    return state->misbehaviour;
}

// ----- The service table

void Host::RemoveService(Operation operation) {
    // The operation's enum value is its bit index, and a set bit means the service is gone.
    // Removing one twice changes nothing further in the set.
    state->removedServices.set(static_cast<std::size_t>(operation));
    state->transcript.Add(LineKind::Fault,
                          std::string(OperationName(operation)) + " taken out of the service table");
    // Once a table has been handed to a loaded module, it must be handed over again for the change
    // to reach it. The bit is set first, so that HandOver runs with the new set. Before the first
    // hand-over, only the bit and the transcript line change.
    if (state->handedOver && state->library)
        HandOver();
}

void Host::RestoreService(Operation operation) {
    // Mirrors RemoveService: clear the bit, tell the transcript, then hand the table over again if
    // the module already has one.
    state->removedServices.reset(static_cast<std::size_t>(operation));
    state->transcript.Add(LineKind::Fault,
                          std::string(OperationName(operation)) + " back in the service table");
    if (state->handedOver && state->library)
        HandOver();
}

bool Host::OffersService(Operation operation) const {
    // The set holds what was removed, hence the negation: with no bits set, every operation is
    // offered.
    return !state->removedServices.test(static_cast<std::size_t>(operation));
}

// ----- Menus

const std::vector<Menu>& Host::Menus() const {
    return state->menus;
}

const Menu* Host::FindMenu(Int16 resourceId) const {
    return state->FindMenu(resourceId);
}

const Menu* Host::FindMenu(std::string_view text) const {
    // The match is exact and runs in registration order, so the first of two menus with equal text
    // wins. The text compared is the one ServeRegisterMenu cut at the first '^', so a resource
    // string "Export^E" is found as "Export".
    const auto found = std::find_if(state->menus.begin(), state->menus.end(),
                                    [text](const Menu& menu) { return menu.text == text; });
    // The pointer leads into state->menus, so don't keep it across a registration, which can move
    // the elements.
    return found != state->menus.end() ? &*found : nullptr;
}

GSErrCode Host::RunMenu(Int16 resourceId, Int16 itemIndex) {
    // Bad use by the caller, such as a module that isn't running, an unknown menu or a missing
    // handler, throws Bench's Error. Only a call that gets as far as the module gives a GSErrCode.
    state->RequireRunning("run a menu command");
    const Menu* menu = state->FindMenu(resourceId);
    if (menu == nullptr)
        throw Error("no menu " + std::to_string(resourceId) + " is registered");
    if (menu->handler == nullptr)
        throw Error(MenuText(*menu) + " has no handler");
    // The handler is copied out before the call because the module may register another menu while
    // it runs. That can reallocate state->menus and leave `menu` dangling, so the lambda uses only
    // the copy and the params.
    API_MenuCommandHandlerProc* handler = menu->handler;
    const API_MenuParams params{resourceId, itemIndex};
    const auto result = CallModule(
        *state, "MenuCommandHandler", MenuText(*menu) + ", item " + std::to_string(itemIndex),
        [&] { return handler(&params); },
        [&](GSErrCode code) { return HandlerResult(*state, "MenuCommandHandler", code); });
    // When CallModule yields no code, the caller gets APIERR_BADPARS.
    return result.value_or(APIERR_BADPARS);
}

GSErrCode Host::RunUnregisteredMenu(Int16 resourceId, Int16 itemIndex) {
    state->RequireRunning("run a menu command");
    // There is no menu record to take a handler from, so the first installed handler in
    // registration order is borrowed and given the foreign id. The id is passed on without a
    // lookup, so choosing one that isn't registered is up to the caller.
    const auto installed = std::find_if(state->menus.begin(), state->menus.end(),
                                        [](const Menu& menu) { return menu.handler != nullptr; });
    if (installed == state->menus.end())
        throw Error("the module installed no menu handler");
    API_MenuCommandHandlerProc* handler = installed->handler;
    const API_MenuParams params{resourceId, itemIndex};
    const auto result = CallModule(
        *state, "MenuCommandHandler",
        "menu " + std::to_string(resourceId) + " (not registered), item " + std::to_string(itemIndex),
        [&] { return handler(&params); },
        [&](GSErrCode code) { return HandlerResult(*state, "MenuCommandHandler", code); });
    return result.value_or(APIERR_BADPARS);
}

GSErrCode Host::RunMenu(std::string_view text) {
    const Menu* menu = FindMenu(text);
    if (menu == nullptr) {
        // Collects the quoted texts of the registered menus, separated by commas, so that the
        // error shows what could have been asked for.
        std::string known;
        for (const Menu& each : state->menus)
            known += (known.empty() ? "" : ", ") + Quoted(each.text);
        throw Error("no menu item reads " + Quoted(std::string(text)) +
                    (known.empty() ? " (no menus are registered)" : " (menus: " + known + ")"));
    }
    // Going by id reaches the same menu that the text found, since ServeRegisterMenu refuses a
    // second menu with the same id.
    return RunMenu(menu->resourceId);
}

// ----- Project events

GSFlags Host::EventMask() const {
    return state->eventMask;
}

// An empty result means the event was not sent, and a note says why; a value means the handler was
// called. OpenProject ignores the result, so a module without a subscription doesn't hinder it.
std::optional<GSErrCode> Host::SendEvent(API_NotifyEventID event, Int32 param, bool evenIfNotSubscribed) {
    state->RequireRunning("send a project event");
    const std::string name = FormatProjectEvent(event);
    // This test comes first and evenIfNotSubscribed doesn't lift it, because without a handler
    // there is nothing to call.
    if (state->eventHandler == nullptr) {
        state->Note("event " + name + " not sent: the module subscribed to no events");
        return std::nullopt;
    }
    // The event is a bit tested against the mask: with mask 0x3, event 0x2 passes and event 0x4
    // gives 0 and is held back. evenIfNotSubscribed lets the latter through, to try a handler with
    // an event it didn't ask for.
    if ((event & state->eventMask) == 0 && !evenIfNotSubscribed) {
        state->Note("event " + name + " not sent: not in the module's mask " + Hex32(state->eventMask));
        return std::nullopt;
    }
    // The local copy fixes which handler is called, even if the subscription in the state changes
    // during the call.
    API_ProjectEventHandlerProc* handler = state->eventHandler;
    const auto result = CallModule(
        *state, "ProjectEventHandler", name + ", param " + std::to_string(param),
        [&] { return handler(event, param); },
        [&](GSErrCode code) { return HandlerResult(*state, "ProjectEventHandler", code); });
    return result.value_or(APIERR_BADPARS);
}

// ----- Palette messages

const std::vector<ModelessWindow>& Host::ModelessWindows() const {
    return state->windows;
}

PaletteMessageResult Host::SendPaletteMessage(API_PaletteMessageID message, std::optional<Int32> window,
                                              std::optional<Int32> passedReferenceId) {
    state->RequireRunning("send a palette message");
    const ModelessWindow* target = nullptr;
    // A named window must exist. Without a name, the choice is made only when exactly one window
    // is registered; none or several throw, so a message never goes to an arbitrary window.
    if (window) {
        target = state->FindWindow(*window);
        if (target == nullptr)
            throw Error("no modeless window with reference id " + std::to_string(*window) + " is registered");
    } else if (state->windows.size() == 1) {
        target = &state->windows.front();
    } else {
        throw Error(state->windows.empty()
                        ? "no modeless window is registered"
                        : std::to_string(state->windows.size()) +
                              " modeless windows are registered: name one by its reference id");
    }
    // Callback and id are taken out of the record before the call, because a change to
    // state->windows during it could leave `target` dangling.
    API_PaletteControlCallbackProc* callback = target->callback;
    // The caller may pass an id other than the target's own, to see how the callback treats a
    // reference it doesn't expect. The window still decides which callback runs.
    const Int32 referenceId = passedReferenceId.value_or(target->referenceId);
    // The byte starts at a known marker, so that a write by the callback can be told from no
    // write. A callback that stores the marker value itself therefore counts as leaving the byte
    // untouched.
    UInt8 resultByte = PaletteResultByteBefore;
    const auto result = CallModule(
        *state, "PaletteControlCallback",
        "ref " + std::to_string(referenceId) + ", message " + std::to_string(message),
        [&] { return callback(referenceId, message, &resultByte); },
        [&](GSErrCode code) {
            // The byte is captured by reference, so this reads what the callback left there, not
            // the starting value.
            const std::string byte = resultByte == PaletteResultByteBefore
                                         ? ", result byte untouched"
                                         : ", result byte " + std::to_string(static_cast<int>(resultByte));
            return HandlerResult(*state, "PaletteControlCallback", code) + byte;
        });
    return PaletteMessageResult{result.value_or(APIERR_BADPARS), resultByte,
                                resultByte != PaletteResultByteBefore};
}

// ----- What the module wrote

const std::optional<WrittenRecord>& Host::LastWritten(Operation operation) const {
    // The result is a reference into the state: it is empty while nothing has been recorded, and
    // it shows a later record once one replaces the first.
    if (operation == Operation::CreateAttribute)
        return state->lastCreated;
    if (operation == Operation::ModifyAttribute)
        return state->lastModified;
    throw Error(std::string(OperationName(operation)) +
                " writes no record: only HostCreateAttribute and HostModifyAttribute do");
}

// ----- The user

void Host::AsUser(const std::function<void()>& action) {
    ModuleCallScope scope(*state, "a user action", AllocationCounting::Party::Bench);
    action();
}

// ----- Faults

namespace {

void DescribeFaults(Host::State& state, Operation operation) {
    // Reads the rules back from the state, so callers must change the faults first. The line then
    // tells all that Describe reports for the operation, and an empty description is shown as
    // "works again".
    const std::string rules = state.faults.Describe(operation);
    state.transcript.Add(LineKind::Fault,
                         rules.empty() ? std::string(OperationName(operation)) + " works again" : rules);
}

} // namespace

void Host::ArmFault(Operation operation, const FaultRule& rule) {
    state->faults.Arm(operation, rule);
    DescribeFaults(*state, operation);
}

void Host::ArmFaultOnCall(Operation operation, UInt32 nth, const FaultRule& rule) {
    state->faults.ArmCall(operation, nth, rule);
    DescribeFaults(*state, operation);
}

void Host::FailNext(Operation operation, GSErrCode code, UInt32 calls, UInt32 passFirst) {
    state->faults.FailNext(operation, code, calls, passFirst);
    DescribeFaults(*state, operation);
}

void Host::FailAlways(Operation operation, GSErrCode code) {
    state->faults.FailAlways(operation, code);
    DescribeFaults(*state, operation);
}

void Host::ClearFault(Operation operation) {
    state->faults.Clear(operation);
    state->transcript.Add(LineKind::Fault, std::string(OperationName(operation)) + " works again");
}

void Host::ClearFaults() {
    state->faults.ClearAll();
    // One line stands for all operations, instead of one for each that had a fault.
    state->transcript.Add(LineKind::Fault, "every operation works again");
}

void Host::FailResource(const std::string& type, GSResID id, bool failing) {
    // Exactly four characters are needed because the tag below reads type[0] to type[3]. The check
    // comes before any change, so a bad type leaves the resources as they were.
    if (type.size() != 4)
        throw Error("a resource type has four characters, like \"GSDG\": saw " + Quoted(type));
    // The fifth byte ends the string for GSResTypeTag.
    const char tag[5] = {type[0], type[1], type[2], type[3], '\0'};
    const GSResType resType = GSResTypeTag(tag);
    // This call does the withholding, while failingResources keeps the host's own list of what is
    // withheld. As a set, it holds a pair once however often it is failed, and erasing a pair that
    // isn't there does nothing.
    RSWithholdResource(resType, id, failing);
    if (failing)
        state->failingResources.emplace(resType, id);
    else
        state->failingResources.erase({resType, id});
    state->transcript.Add(LineKind::Fault, "the module's resource " + Quoted(type) + " " +
                                               std::to_string(id) +
                                               (failing ? " fails to load" : " loads again"));
}

void Host::FailNumberConversions(UInt32 count) {
    // The line is added before the count is armed, so that conversions made while adding it can't
    // use any of it up.
    state->transcript.Add(LineKind::Fault,
                          "the next " + std::to_string(count) + " number-to-text conversions fail");
    GS::FailNextNumberConversions(count);
}

void Host::FailTextFormats(UInt32 count) {
    state->transcript.Add(LineKind::Fault, "the next " + std::to_string(count) + " text formats fail");
    // Armed after the transcript line for the same reason as the number conversions.
    GS::FailNextTextFormats(count);
}

void Host::FailNthAllocation(UInt64 n) {
    // The line first: whoever hears it must not use up the armed count.
    state->transcript.Add(LineKind::Fault, n == 0 ? "allocation failure disarmed"
                                                  : "allocation " + std::to_string(n) + " from now fails");
    state->allocations.Arm(n);
}

Host::BenchWork::BenchWork(Host& host) : host(host) {
    host.state->allocations.Enter(AllocationCounting::Party::Bench);
}

Host::BenchWork::~BenchWork() {
    host.state->allocations.Leave();
}

} // namespace Bench
