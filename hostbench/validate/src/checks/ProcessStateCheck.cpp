// Process-wide state: the locale, the signal handlers, the environment, and everything else of the process
// and of the calling thread that ProcessWideState holds, belong to the host. Across every call into the
// module they must be as they were.
#include "CheckGroups.hpp"
#include "ProcessWideState.hpp"
#include "Steps.hpp"

#include <Bench/Events.hpp>
#include <Bench/ProjectFile.hpp>

namespace Validate {

namespace {

// A step with the process-wide state compared around it, beside the host's own comparisons.
std::optional<std::string> Compared(CheckContext& context, Bench::Host& host, const std::string& what,
                                    const std::function<void()>& call) {
    const ProcessWideState before = ProcessWideState::Capture();
    return RunStep(context, host, what, [&]() -> std::optional<std::string> {
        call();
        if (auto changed = ProcessWideState::Capture().DifferenceFrom(before)) {
            before.Restore();
            return "left process-wide state changed: " + *changed;
        }
        return std::nullopt;
    });
}

std::vector<std::pair<std::string, std::function<void()>>> Calls(Bench::Host& host) {
    std::vector<std::pair<std::string, std::function<void()>>> calls = HostActions(host);
    calls.emplace_back("ReleaseAddOn", [&host] { host.Release(); });
    calls.emplace_back("unloading", [&host] { host.Unload(); });
    return calls;
}

Outcome ProcessState(CheckContext& context) {
    Bench::HostOptions options = CheckHostOptions();
    options.checkProcessState = true;
    const auto host = context.MakeHost(Bench::SampleProject(), options);
    const ProcessWideState atStart = ProcessWideState::Capture();
    if (const auto why = LoadCleanly(context, *host, "loading")) {
        if (why->find("process-wide state") != std::string::npos)
            return FailedAt(context, *why);
        return NotLoadedAsBefore(*why);
    }
    if (const auto changed = ProcessWideState::Capture().DifferenceFrom(atStart))
        return FailedAt(context, "loading left process-wide state changed: " + *changed);
    const WindowCloser closer(*host);
    const auto calls = Calls(*host);
    for (const auto& [what, call] : calls)
        if (const auto failure = Compared(context, *host, what, call))
            return FailedAt(context, *failure);
    return Outcome::Pass("the process's and the calling thread's state unchanged across loading and " +
                         std::to_string(calls.size()) + " calls");
}

} // namespace

void AddProcessStateChecks(std::vector<CheckDefinition>& checks) {
    checks.push_back(CheckDefinition{
        .name = "process-state",
        .proves = "Across loading, every subscribed event, the palette messages, every menu "
                  "command, the release and the unload, the process's state and the calling "
                  "thread's stay as the host set them: the locale, the environment, the working "
                  "directory, the standard streams, the C++ locale and stream formatting, the new "
                  "and terminate handlers, the child processes, the floating-point mode, and the "
                  "rest of what the system lets a module change (docs/validate.md lists it).",
        .run = ProcessState});
}

} // namespace Validate
