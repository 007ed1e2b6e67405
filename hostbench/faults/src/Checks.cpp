/*
 * Puts a phase into words and decides, from the operation and the phase alone, whether a service
 * call comes at a permitted time. Neither function keeps state, so the answer is only as right as
 * the phase passed in, and the calling thread is not considered here.
 */
#include <Bench/Checks.hpp>

namespace Bench {

const char* PhaseName(Phase phase) {
    switch (phase) {
    case Phase::NotLoaded:
        return "while no module is loaded";
    case Phase::Loading:
        return "during the module's static initialisation";
    case Phase::Loaded:
        return "before the service table was handed over";
    case Phase::HandedOver:
        return "before Initialize";
    case Phase::Describing:
        return "inside DescribeAddOn";
    case Phase::Registering:
        return "inside RegisterInterface";
    case Phase::Initializing:
        return "inside Initialize";
    case Phase::Running:
        return "while running";
    case Phase::Releasing:
        return "inside ReleaseAddOn";
    case Phase::Released:
        return "after ReleaseAddOn returned";
    case Phase::Unloading:
        return "during the module's static destruction";
    }
    // Reached only by a value outside the enumeration; with no default label above, compilers can
    // warn about a new phase that lacks a text.
    return "in an unknown phase";
}

std::optional<std::string> PhaseRefusal(Operation operation, Phase phase) {
    switch (operation) {
    case Operation::RegisterMenu:
        if (phase == Phase::Registering)
            return std::nullopt;
        return "allowed only inside RegisterInterface";
    case Operation::InstallMenuHandler:
    case Operation::CatchProjectEvent:
    case Operation::RegisterModelessWindow:
        if (phase == Phase::Initializing)
            return std::nullopt;
        return "allowed only inside Initialize";
    case Operation::UnregisterModelessWindow:
        // Releasing counts too, but Released does not: the call must come before ReleaseAddOn
        // returns.
        if (phase == Phase::Running || phase == Phase::Releasing)
            return std::nullopt;
        return "allowed only while running or inside ReleaseAddOn";
    // Menu item flags, attributes and layer combinations land here, as would a new operation
    // without its own case: GetAttribute is refused in Initializing and accepted in Running.
    default:
        if (phase == Phase::Running)
            return std::nullopt;
        return "allowed only while running";
    }
}

} // namespace Bench
