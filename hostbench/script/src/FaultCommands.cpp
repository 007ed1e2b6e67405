// Faults the host injects: failing operations, empty service slots, a failing allocation.
#include "RunnerState.hpp"

#include <Bench/Operation.hpp>

namespace Script {

namespace {

// Turns the parsed name into the host's own operation. For an unknown name it throws before the
// caller has armed, cleared or removed anything.
Bench::Operation OperationOf(const Arg& name) {
    const std::optional<Bench::Operation> operation = Bench::ParseOperation(name.text);
    if (!operation)
        throw Failure("the host does not know the operation " + name.text);
    return *operation;
}

// Gives 0 for an option that was not written. The grammar starts "times" at 1, so a 0 there can
// only mean that it is absent; for "after" a written 0 and a missing option come out the same.
UInt32 OptionNumber(const Command& command, const char* keyword) {
    const Arg* option = command.Option(keyword);
    return option != nullptr ? static_cast<UInt32>(option->number) : 0;
}

// What the hit call does besides failing: at most one of work, writes and deliver.
void SetEffect(const Command& command, Bench::FaultRule& rule) {
    // The bools are counted as ints, so a second effect is noticed instead of overwriting the
    // first in the assignments below.
    const int effects =
        int(command.HasOption("work")) + int(command.HasOption("writes")) + int(command.HasOption("deliver"));
    if (effects > 1)
        throw Failure("a fault takes one of \"work\", \"writes\" and \"deliver\"");
    if (command.HasOption("work"))
        rule.effect = Bench::FaultEffect::DoesItsWork;
    if (const Arg* writes = command.Option("writes")) {
        rule.effect = Bench::FaultEffect::WritesIndex;
        rule.value = static_cast<Int32>(writes->number);
    }
    if (const Arg* deliver = command.Option("deliver")) {
        rule.effect = Bench::FaultEffect::DeliversFirst;
        rule.value = static_cast<Int32>(deliver->number);
    }
}

// Builds the whole rule before arming it, so a command whose options exclude each other throws and
// leaves the host's faults as they were. The codes go into the rule in the order written.
void Fault(Runner::State& state, const Command& command) {
    const Bench::Operation operation = OperationOf(command.args[0]);
    Bench::FaultRule rule;
    for (const std::int64_t code : command.args[1].numbers)
        rule.codes.push_back(static_cast<GSErrCode>(code));
    const bool always = command.HasOption("always");
    if ((command.HasOption("times") || command.HasOption("after")) && always)
        throw Failure("\"always\" fails every call: it takes neither \"times\" nor \"after\"");
    // A fault on one numbered call returns early and leaves calls, passFirst and always at the
    // rule's defaults. So "fault HostGetAttribute -5 call 3" is armed, while "fault
    // HostGetAttribute -5 -6 call 3" throws for its second code.
    if (const Arg* call = command.Option("call")) {
        if (command.HasOption("times") || command.HasOption("after") || always || rule.codes.size() > 1)
            throw Failure("\"call N\" fails that one call with one code: it takes no \"times\", \"after\" "
                          "or \"always\"");
        SetEffect(command, rule);
        state.host.ArmFaultOnCall(operation, static_cast<UInt32>(call->number), rule);
        return;
    }
    rule.calls = OptionNumber(command, "times");
    rule.passFirst = OptionNumber(command, "after");
    rule.always = always;
    SetEffect(command, rule);
    state.host.ArmFault(operation, rule);
}

void FaultClear(Runner::State& state, const Command& command) {
    if (command.Has(0))
        state.host.ClearFault(OperationOf(command.args[0]));
    else
        state.host.ClearFaults();
}

void RemoveSlot(Runner::State& state, const Command& command) {
    state.host.RemoveService(OperationOf(command.args[0]));
}

void RestoreSlot(Runner::State& state, const Command& command) {
    state.host.RestoreService(OperationOf(command.args[0]));
}

void Misbehave(Runner::State& state, const Command& command) {
    // Starts from the host's present settings and changes one of them, so turning duplicate-record
    // on leaves duplicate-names as it was.
    Bench::HostMisbehaviour misbehaviour = state.host.Misbehaviour();
    const bool on = command.args[1].IsWord("on");
    // Any word but duplicate-record falls to the other switch; the grammar lists just these two.
    if (command.args[0].IsWord("duplicate-record"))
        misbehaviour.deliversARecordTwice = on;
    else
        misbehaviour.allowsDuplicateNames = on;
    state.host.SetMisbehaviour(misbehaviour);
}

void FailResource(Runner::State& state, const Command& command, bool failing) {
    state.host.FailResource(command.args[0].text, static_cast<GSResID>(command.args[1].number), failing);
}

void FailConversion(Runner::State& state, const Command& command) {
    // One conversion when no count was written; a written 0 is passed on as 0.
    const auto count = command.Has(1) ? static_cast<UInt32>(command.args[1].number) : UInt32{1};
    if (command.args[0].IsWord("number"))
        state.host.FailNumberConversions(count);
    else
        state.host.FailTextFormats(count);
}

void OlderHost(Runner::State& state, const Command& command) {
    const Arg& services = command.args[0];
    // The word "off" becomes an empty optional, which keeps it apart from the number 0, a count
    // the grammar also permits.
    state.host.ActAsOlderHost(
        services.IsWord("off") ? std::nullopt : std::optional<UInt32>(static_cast<UInt32>(services.number)));
}

void FailAllocation(Runner::State& state, const Command& command) {
    state.host.FailNthAllocation(static_cast<UInt64>(command.args[0].number));
}

} // namespace

// The keys are verbs exactly as the grammar writes them, with one space in "fault clear". The two
// resource verbs share one function and differ in the flag they pass.
void AddFaultHandlers(HandlerTable& table) {
    table["fault"] = Fault;
    table["fault clear"] = FaultClear;
    table["remove-slot"] = RemoveSlot;
    table["restore-slot"] = RestoreSlot;
    table["fail-allocation"] = FailAllocation;
    table["older-host"] = OlderHost;
    table["misbehave"] = Misbehave;
    table["fail-conversion"] = FailConversion;
    table["fail-resource"] = [](Runner::State& state, const Command& command) {
        FailResource(state, command, true);
    };
    table["restore-resource"] = [](Runner::State& state, const Command& command) {
        FailResource(state, command, false);
    };
}

} // namespace Script
