#include "ModuleCall.hpp"

namespace Bench {

ModuleCallScope::ModuleCallScope(Host::State& state, std::string what, AllocationCounting::Party party)
    : state(state), what(std::move(what)), counting(state.allocations, party) {
    if (state.moduleCallDepth++ == 0 && state.options.checkProcessState)
        before = ProcessState::Capture();
}

ModuleCallScope::~ModuleCallScope() {
    --state.moduleCallDepth;
    if (!before)
        return;
    try {
        if (const auto difference = ProcessState::Capture().DifferenceFrom(*before))
            state.Violation(what + " left process-wide state changed: " + *difference);
    } catch (...) {
        // Only a failed allocation gets here; the check is lost, the run goes on.
    }
}

} // namespace Bench
