// Misbehaviour checks, as a plug-in validator makes them.
//
// Phases: the host accepts each service only at certain times. registerMenu only inside RegisterInterface;
// installMenuHandler, catchProjectEvent and registerModelessWindow only inside Initialize;
// unregisterModelessWindow while running or inside ReleaseAddOn; every other service only while running
// (after Initialize returned and before ReleaseAddOn is called). Nothing before the table was handed over,
// nothing inside DescribeAddOn, nothing once ReleaseAddOn has returned, and nothing from any thread but the
// host's.
//
// Process-wide state: across each call into it, the module must leave the locale (setlocale(LC_ALL,
// nullptr)), every signal's disposition (sigaction) and the environment (environ) as it found them.
#pragma once

#include <Bench/Operation.hpp>

#include <optional>
#include <string>
#include <vector>

namespace Bench {

enum class Phase {
    NotLoaded,    // no module
    Loading,      // dlopen: the module's static initialisation runs
    Loaded,       // exports fetched; the service table not yet handed over
    HandedOver,   // the table handed over; Initialize not yet returned
    Describing,   // inside DescribeAddOn
    Registering,  // inside RegisterInterface
    Initializing, // inside Initialize
    Running,      // Initialize returned; ReleaseAddOn not yet called
    Releasing,    // inside ReleaseAddOn
    Released,     // ReleaseAddOn returned
    Unloading,    // dlclose: the module's static destruction runs
};

// "before the service table was handed over", "inside Initialize", "while running", ...
const char* PhaseName(Phase phase);

// Nothing when the host accepts `operation` in `phase`; otherwise the rule it breaks: "allowed only inside
// RegisterInterface".
std::optional<std::string> PhaseRefusal(Operation operation, Phase phase);

// A snapshot of the process-wide state that a module must leave alone.
class ProcessState {
public:
    static ProcessState Capture();

    // Nothing when equal; otherwise what differs, in one line: `the locale changed from "C" to
    // "de_DE.UTF-8"`, "the handler of signal 2 (SIGINT) changed", `the environment changed: +QMR_X=1`.
    std::optional<std::string> DifferenceFrom(const ProcessState& before) const;

private:
    struct Disposition {
        int result = 0; // sigaction's result for this signal (-1 for those it refuses)
        void* handler = nullptr;
        int flags = 0;
        std::vector<int> blocked; // the signals in sa_mask
        bool operator==(const Disposition&) const = default;
    };

    std::string locale;
    std::vector<Disposition> signals;     // index = signal number
    std::vector<std::string> environment; // sorted
};

} // namespace Bench
