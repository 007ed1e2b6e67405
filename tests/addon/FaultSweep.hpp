// Fault simulation in the manner of SQLite's: one step of a test is run again and again, each time in a fresh
// world and with one fault injected, and the same checks look at the world after each run.
//
//   - Allocations: the 1st allocation the step makes fails, then the 2nd, and so on, until a run in which
//     the step makes no further allocation (that run, whose fault was not hit, ends the sweep).
//   - Host calls: a run without a fault lists the host's service calls the step makes; then the 1st of them
//     answers the failure code, then the 2nd, and so on.
//
// Each run is named "<sweep>, allocation 12" or "<sweep>, host call 3 (HostModifyAttribute)" in the trace of
// every failure it has. The runs of a sweep are one test: how many there are is known only once the step has
// run, and each run depends on nothing but its ordinal, so a failing run comes back whenever its sweep runs.
#pragma once

#include "AddOnTestSupport.hpp"

#include <cstddef>
#include <functional>
#include <string>

namespace AddOnTest {

// What one run injects, told to the checks.
struct InjectedFault {
    enum class Kind { Allocation, HostCall };
    Kind kind = Kind::Allocation;
    std::size_t ordinal = 0; // the n-th allocation or host call from the moment the step armed the fault
    std::string name;        // the run's row name
    bool hit = false;        // false: the step ended before it; the step ran without a fault
};

// Handed to the step: from Arm on the step's allocations and host calls count and the fault waits for its
// turn; Disarm (optional) ends it before work that is no longer the step's, such as closing a dialog.
class FaultSwitch {
public:
    virtual ~FaultSwitch() = default;
    virtual void Arm() = 0;
    virtual void Disarm() = 0;
};

struct FaultSweep {
    std::string name;
    // Builds a fresh world (dropping the last one first: one bench host at a time) and returns its host.
    std::function<Bench::Host&()> arrange;
    // Acts, arming the fault where the step begins. A std::bad_alloc that the toolkit's driver throws before
    // the module was reached ends an allocation run.
    std::function<void(Bench::Host&, FaultSwitch&)> step;
    // Looks at the world after each run, the fault disarmed.
    std::function<void(Bench::Host&, const InjectedFault&)> check;
    // What a failing host call answers.
    GSErrCode hostCode = -5;
};

// Every allocation in turn, then every host call in turn.
void RunUnderEveryFault(const FaultSweep& sweep);

} // namespace AddOnTest
