#include "ModuleCall.hpp"

#include <cstring>

namespace Bench {

namespace {

// A real host's stack holds whatever its own work left there. This one writes a pattern into the stack below
// the call into the module, so that a local the module leaves unset holds no zero there either and a check
// of what the module passes can see it.
[[gnu::noinline]] void DirtyTheStackBelow() {
    unsigned char area[32 * 1024];
    std::memset(area, 0xA5, sizeof area);
    // The writes must happen although nothing reads them.
    asm volatile("" : : "r"(area) : "memory");
}

} // namespace

ModuleCallScope::ModuleCallScope(Host::State& state, std::string what, AllocationCounting::Party party)
    : state(state), what(std::move(what)), counting(state.allocations, party) {
    if (state.moduleCallDepth++ == 0 && state.options.checkProcessState) {
        before = ProcessState::Capture();
        DirtyTheStackBelow();
    }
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
