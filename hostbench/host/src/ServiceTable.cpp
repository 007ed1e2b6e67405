#include "ServiceTable.hpp"

#include "Services.hpp"

#include <Bench/HostCode.hpp>

#include <atomic>
#include <new>

namespace Bench {

namespace {

// The slots are plain functions with no parameter for a host, so they reach it through this
// pointer. It is atomic because a foreign thread may call a slot while the host is being activated
// or deactivated.
std::atomic<Host::State*> activeHost{nullptr};

// What an exception that reached a slot's door says about the bench.
void ReportBenchFault(Host::State& state, Operation operation) noexcept {
    // Must be called from inside a catch block: the bare throw raises the current exception again
    // to sort it by type, and with none in flight it would end the process. The outer try is
    // needed because BenchFailure or building its text can throw as well, and nothing may leave a
    // noexcept function.
    try {
        try {
            throw;
        } catch (const std::exception& error) {
            state.BenchFailure(std::string("the bench host failed in ") + OperationName(operation) + ": " +
                               error.what());
        } catch (...) {
            state.BenchFailure(std::string("the bench host failed in ") + OperationName(operation));
        }
    } catch (...) {
        // Not even the failure could be written down (memory ran out): the module still gets its answer.
    }
}

// The door of every slot: no exception passes it, a call from a foreign thread goes no further. Running out
// of memory is a host answer; any other exception here is the bench's own fault: the module gets
// APIERR_BADPARS, and the run fails.
template <class Serve>
GSErrCode Route(Operation operation, Serve serve) noexcept {
    // Loaded once, so the null test and the later uses see the same pointer even if the active
    // host changes meanwhile.
    Host::State* state = activeHost.load();
    if (state == nullptr)
        return APIERR_MISSINGSERVICE;
    // Comes before serve, so the Serve functions run on the host thread only and a foreign call
    // gets no further than its report.
    if (!state->OnHostThread()) {
        try {
            state->ReceiveForeignCall(operation);
        } catch (...) {
            // The call is refused all the same; only its report is lost.
        }
        return APIERR_BADPARS;
    }
    try {
        return serve(*state);
    } catch (const std::bad_alloc&) {
        return HostErrOutOfMemory; // the host ran out of memory, as an armed allocation failure makes it
    } catch (...) {
        // Still inside the handler, as the rethrow in ReportBenchFault requires.
        ReportBenchFault(*state, operation);
        return APIERR_BADPARS;
    }
}

// Capturing by reference is fine in this and the other slots, because Route runs the lambda before
// it returns.
GSErrCode SlotRegisterMenu(Int16 menuResID, Int16 promptResID, Int32 placement, GSFlags menuFlags) {
    return Route(Operation::RegisterMenu, [&](Host::State& state) {
        return ServeRegisterMenu(state, menuResID, promptResID, placement, menuFlags);
    });
}

GSErrCode SlotInstallMenuHandler(Int16 menuResID, API_MenuCommandHandlerProc* handler) {
    return Route(Operation::InstallMenuHandler,
                 [&](Host::State& state) { return ServeInstallMenuHandler(state, menuResID, handler); });
}

GSErrCode SlotCatchProjectEvent(GSFlags eventMask, API_ProjectEventHandlerProc* handler) {
    return Route(Operation::CatchProjectEvent,
                 [&](Host::State& state) { return ServeCatchProjectEvent(state, eventMask, handler); });
}

GSErrCode SlotRegisterModelessWindow(Int32 referenceID, API_PaletteControlCallbackProc* callback,
                                     GSFlags controlFlags, const GS::Guid* guid) {
    return Route(Operation::RegisterModelessWindow, [&](Host::State& state) {
        return ServeRegisterModelessWindow(state, referenceID, callback, controlFlags, guid);
    });
}

GSErrCode SlotUnregisterModelessWindow(Int32 referenceID) {
    return Route(Operation::UnregisterModelessWindow,
                 [&](Host::State& state) { return ServeUnregisterModelessWindow(state, referenceID); });
}

GSErrCode SlotSetMenuItemFlags(const API_MenuItemRef* item, GSFlags flags) {
    return Route(Operation::SetMenuItemFlags,
                 [&](Host::State& state) { return ServeSetMenuItemFlags(state, item, flags); });
}

// Route looks at no arguments, so a null pointer from the module reaches the Serve function as it
// is.
GSErrCode SlotGetAttribute(API_Attribute* attribute) {
    return Route(Operation::GetAttribute,
                 [&](Host::State& state) { return ServeGetAttribute(state, attribute); });
}

GSErrCode SlotEnumerateAttributes(API_AttrTypeID typeID, API_AttributeEnumProc* proc, void* userData) {
    return Route(Operation::EnumerateAttributes,
                 [&](Host::State& state) { return ServeEnumerateAttributes(state, typeID, proc, userData); });
}

GSErrCode SlotCreateAttribute(API_Attribute* attribute, API_AttributeDefExt* defs) {
    return Route(Operation::CreateAttribute,
                 [&](Host::State& state) { return ServeCreateAttribute(state, attribute, defs); });
}

GSErrCode SlotModifyAttribute(API_Attribute* attribute, API_AttributeDefExt* defs) {
    return Route(Operation::ModifyAttribute,
                 [&](Host::State& state) { return ServeModifyAttribute(state, attribute, defs); });
}

GSErrCode SlotGetCurrentLayerCombination(API_AttributeIndex* index) {
    return Route(Operation::GetCurrentLayerCombination,
                 [&](Host::State& state) { return ServeGetCurrentLayerCombination(state, index); });
}

GSErrCode SlotSetCurrentLayerCombination(const API_AttributeIndex* index) {
    return Route(Operation::SetCurrentLayerCombination,
                 [&](Host::State& state) { return ServeSetCurrentLayerCombination(state, index); });
}

// What an emptied slot holds: the host does not offer the service, and answers as the add-on's side answers
// for an empty slot, but the call shows in the transcript.
GSErrCode ServeEmptiedSlot(Host::State& state, Operation operation) {
    // No Tracing() test guards this line, unlike the plain calls in ServiceCall::Record.
    state.transcript.Add(LineKind::Service, std::string(OperationName(operation)) + "(emptied slot) -> " +
                                                FormatHostCode(APIERR_MISSINGSERVICE) +
                                                ", the host does not offer it");
    return APIERR_MISSINGSERVICE;
}

// The function passed in is never called; it only lets the compiler deduce Args. SlotGetAttribute,
// for example, gives Args = API_Attribute*, so the replacement fits the getAttribute slot exactly.
template <Operation operation, class... Args>
auto EmptiedLike(GSErrCode (*)(Args...)) -> GSErrCode (*)(Args...) {
    // Only a lambda without captures converts to a plain function pointer, which is why the
    // operation is a template argument and not a parameter. Going through Route keeps the thread
    // check and the exception barrier for emptied slots too.
    return [](Args...) -> GSErrCode {
        return Route(operation, [](Host::State& state) { return ServeEmptiedSlot(state, operation); });
    };
}

// Slot is deduced from both the table member and the function, so a function whose signature
// differs from its slot does not compile.
template <Operation operation, class Slot>
void Offer(API_ServiceTable& table, Slot API_ServiceTable::*slot, Slot function,
           const std::bitset<OperationCount>& removed) {
    // The operation's numeric value is its bit in `removed`; bitset::test throws std::out_of_range
    // for a value of OperationCount or more.
    table.*slot =
        removed.test(static_cast<std::size_t>(operation)) ? EmptiedLike<operation>(function) : function;
}

} // namespace

API_ServiceTable BuildServiceTable(const std::bitset<OperationCount>& removed) {
    // The braces zero the whole table, so a slot without an Offer line below stays null.
    API_ServiceTable table{};
    table.tableSize = sizeof(API_ServiceTable);
    table.interfaceStamp = API_InterfaceStamp;
    Offer<Operation::RegisterMenu>(table, &API_ServiceTable::registerMenu, &SlotRegisterMenu, removed);
    Offer<Operation::InstallMenuHandler>(table, &API_ServiceTable::installMenuHandler,
                                         &SlotInstallMenuHandler, removed);
    Offer<Operation::CatchProjectEvent>(table, &API_ServiceTable::catchProjectEvent, &SlotCatchProjectEvent,
                                        removed);
    Offer<Operation::RegisterModelessWindow>(table, &API_ServiceTable::registerModelessWindow,
                                             &SlotRegisterModelessWindow, removed);
    Offer<Operation::UnregisterModelessWindow>(table, &API_ServiceTable::unregisterModelessWindow,
                                               &SlotUnregisterModelessWindow, removed);
    Offer<Operation::SetMenuItemFlags>(table, &API_ServiceTable::setMenuItemFlags, &SlotSetMenuItemFlags,
                                       removed);
    Offer<Operation::GetAttribute>(table, &API_ServiceTable::getAttribute, &SlotGetAttribute, removed);
    Offer<Operation::EnumerateAttributes>(table, &API_ServiceTable::enumerateAttributes,
                                          &SlotEnumerateAttributes, removed);
    Offer<Operation::CreateAttribute>(table, &API_ServiceTable::createAttribute, &SlotCreateAttribute,
                                      removed);
    Offer<Operation::ModifyAttribute>(table, &API_ServiceTable::modifyAttribute, &SlotModifyAttribute,
                                      removed);
    Offer<Operation::GetCurrentLayerCombination>(table, &API_ServiceTable::getCurrentLayerCombination,
                                                 &SlotGetCurrentLayerCombination, removed);
    Offer<Operation::SetCurrentLayerCombination>(table, &API_ServiceTable::setCurrentLayerCombination,
                                                 &SlotSetCurrentLayerCombination, removed);
    return table;
}

bool ActivateHost(Host::State* state) {
    Host::State* expected = nullptr;
    // Swaps only from null, so of two hosts activating at the same time exactly one gets true. The
    // active host is never replaced; it has to be deactivated first.
    return activeHost.compare_exchange_strong(expected, state);
}

// Clears the pointer only if `state` is the active host, so a host that failed to activate can
// call this without cutting off the one that did.
void DeactivateHost(Host::State* state) {
    Host::State* expected = state;
    activeHost.compare_exchange_strong(expected, nullptr);
}

} // namespace Bench
