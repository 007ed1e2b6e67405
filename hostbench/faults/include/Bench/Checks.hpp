// Misbehaviour checks, as a plug-in validator makes them.
//
// Phases: the host accepts each service only at certain times. registerMenu only inside RegisterInterface;
// installMenuHandler, catchProjectEvent and registerModelessWindow only inside Initialize;
// unregisterModelessWindow while running or inside ReleaseAddOn; every other service only while running
// (after Initialize returned and before ReleaseAddOn is called). Nothing before the table was handed over,
// nothing inside DescribeAddOn, nothing once ReleaseAddOn has returned, and nothing from any thread but the
// host's.
//
// Process-wide state: across each call into it, the module must leave it as it found it (ProcessState in
// <Bench/ProcessState.hpp>).
#pragma once

#include <Bench/Operation.hpp>

#include <optional>
#include <string>

namespace Bench {

enum class Phase {
    NotLoaded,    // no module
    Loading,      // the library loaded: the module's static initialisation runs
    Loaded,       // exports fetched; the service table not yet handed over
    HandedOver,   // the table handed over; Initialize not yet returned
    Describing,   // inside DescribeAddOn
    Registering,  // inside RegisterInterface
    Initializing, // inside Initialize
    Running,      // Initialize returned; ReleaseAddOn not yet called
    Releasing,    // inside ReleaseAddOn
    Released,     // ReleaseAddOn returned
    Unloading,    // the library unloaded: the module's static destruction runs
};

// "before the service table was handed over", "inside Initialize", "while running", ...
const char* PhaseName(Phase phase);

// Nothing when the host accepts `operation` in `phase`; otherwise the rule it breaks: "allowed only inside
// RegisterInterface".
std::optional<std::string> PhaseRefusal(Operation operation, Phase phase);

} // namespace Bench
