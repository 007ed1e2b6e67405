// Faults the host injects: failing operations, empty service slots, a failing allocation.
#include "RunnerState.hpp"

#include <Bench/Operation.hpp>

namespace Script {

namespace {

Bench::Operation OperationOf(const Arg& name) {
    const std::optional<Bench::Operation> operation = Bench::ParseOperation(name.text);
    if (!operation)
        throw Failure("the host does not know the operation " + name.text);
    return *operation;
}

void Fault(Runner::State& state, const Command& command) {
    const Bench::Operation operation = OperationOf(command.args[0]);
    const auto code = static_cast<GSErrCode>(command.args[1].number);
    const Arg* times = command.Option("times");
    const Arg* after = command.Option("after");
    if ((times != nullptr || after != nullptr) && command.HasOption("always"))
        throw Failure("\"always\" fails every call: it takes neither \"times\" nor \"after\"");
    if (command.HasOption("always"))
        state.host.FailAlways(operation, code);
    else
        state.host.FailNext(operation, code, times != nullptr ? static_cast<UInt32>(times->number) : 1,
                            after != nullptr ? static_cast<UInt32>(after->number) : 0);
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

void FailAllocation(Runner::State& state, const Command& command) {
    state.host.FailNthAllocation(static_cast<UInt64>(command.args[0].number));
}

} // namespace

void AddFaultHandlers(HandlerTable& table) {
    table["fault"] = Fault;
    table["fault clear"] = FaultClear;
    table["remove-slot"] = RemoveSlot;
    table["restore-slot"] = RestoreSlot;
    table["fail-allocation"] = FailAllocation;
}

} // namespace Script
