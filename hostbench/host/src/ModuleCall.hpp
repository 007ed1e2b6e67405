// A call from the host into the module: "call" and "ret" lines around it, the process-wide state compared
// before and after, and any exception that leaves the module caught and counted as a violation.
#pragma once

#include "HostState.hpp"

#include <Bench/ProcessState.hpp>

#include <optional>
#include <string>

namespace Bench {

// Checks the process state across its lifetime, only for the outermost of nested calls into the module. The
// allocations made in it count as the module's (AllocationCounting), unless it is the user's action, where
// the module's code runs only in the notifications the action causes.
class ModuleCallScope {
public:
    ModuleCallScope(Host::State& state, std::string what,
                    AllocationCounting::Party party = AllocationCounting::Party::Module);
    ~ModuleCallScope();
    ModuleCallScope(const ModuleCallScope&) = delete;
    ModuleCallScope& operator=(const ModuleCallScope&) = delete;

private:
    Host::State& state;
    std::string what;
    std::optional<ProcessState> before;
    AllocationCounting::Scope counting;
};

// Runs `call` (which calls into the module) as `name`, described by `arguments`. `describeResult` turns its
// result into the text after "->". Returns the result, or nothing when an exception left the module.
template <class Call, class Describe>
auto CallModule(Host::State& state, const std::string& name, const std::string& arguments, Call call,
                Describe describeResult) -> std::optional<decltype(call())> {
    state.transcript.Add(LineKind::Call, name + "(" + arguments + ")");
    std::optional<decltype(call())> result;
    {
        ModuleCallScope scope(state, name);
        try {
            result = call();
        } catch (const std::exception& error) {
            state.Violation("an exception escaped from " + name + ": " + error.what());
        } catch (...) {
            state.Violation("an exception escaped from " + name);
        }
    }
    state.FlushForeign(state.moduleCallDepth == 0);
    state.transcript.Add(LineKind::Return, name + " -> " + (result ? describeResult(*result) : "exception"));
    return result;
}

} // namespace Bench
