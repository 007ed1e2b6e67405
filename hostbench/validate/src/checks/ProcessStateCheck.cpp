// Process-wide state: the locale, the signal handlers, the environment and the floating-point mode belong to
// the host. Across every call into the module they must be as they were.
#include "CheckGroups.hpp"
#include "Steps.hpp"

#include <Bench/Events.hpp>
#include <Bench/FloatingPointMode.hpp>
#include <Bench/ProjectFile.hpp>

namespace Validate {

namespace {

using Bench::FloatingPointMode;

// A step with the floating-point mode compared around it, beside the host's own comparisons.
std::optional<std::string> Compared(CheckContext& context, Bench::Host& host, const std::string& what,
                                    const std::function<void()>& call) {
    // Captured directly before the step, so a difference is put down to this one call and not to
    // an earlier one.
    const FloatingPointMode before = FloatingPointMode::Capture();
    return RunStep(context, host, what, [&]() -> std::optional<std::string> {
        call();
        // Compared inside the step, right after the call, so the difference comes back as the
        // step's own failure. If call() throws, this comparison isn't reached.
        if (auto changed = FloatingPointMode::Capture().DifferenceFrom(before)) {
            // Puts the mode back before reporting; otherwise a changed rounding mode, say, would
            // stay in force for the clean-up and whatever runs later on this thread.
            before.Restore();
            return what + " left process-wide state changed: " + *changed;
        }
        return std::nullopt;
    });
}

// Only builds the list; nothing is sent until ProcessState walks it. The closures hold the host by
// reference, so the list must not outlive it, while ids and event values are copied because the
// loop variables are gone by then. Subscriptions, windows and menus are read once, here.
std::vector<std::pair<std::string, std::function<void()>>> Calls(Bench::Host& host) {
    std::vector<std::pair<std::string, std::function<void()>>> calls;
    for (const Bench::NamedProjectEvent& event : Bench::NamedProjectEvents())
        if ((host.EventMask() & event.value) != 0)
            calls.emplace_back(std::string("event ") + event.name,
                               [&host, value = event.value] { host.SendEvent(value); });
    for (const Bench::ModelessWindow& window : host.ModelessWindows())
        for (const API_PaletteMessageID message : {6, 4, 5, 7, 2, 3, 1})
            calls.emplace_back(
                "palette message " + std::to_string(message) + " to window " +
                    std::to_string(window.referenceId),
                [&host, message, id = window.referenceId] { host.SendPaletteMessage(message, id); });
    for (const Bench::Menu& menu : host.Menus())
        calls.emplace_back("menu " + std::to_string(menu.resourceId) + " \"" + menu.text + "\"",
                           [&host, id = menu.resourceId] { host.RunMenu(id); });
    // These two must stay last, release before unload: every entry above needs the module still
    // loaded.
    calls.emplace_back("ReleaseAddOn", [&host] { host.Release(); });
    calls.emplace_back("unloading", [&host] { host.Unload(); });
    return calls;
}

Outcome ProcessState(CheckContext& context) {
    Bench::HostOptions options = CheckHostOptions();
    options.checkProcessState = true;
    const auto host = context.MakeHost(Bench::SampleProject(), options);
    // Taken before loading, because LoadCleanly doesn't go through Compared and the mode has to be
    // compared by hand afterwards.
    const FloatingPointMode atStart = FloatingPointMode::Capture();
    if (const auto why = LoadCleanly(context, *host, "loading")) {
        // The wording of the failure decides the outcome: a text containing "process-wide state"
        // is this check's own finding, any other means the module did not load. Rewording that
        // phrase where it is produced would turn such a finding into NotLoadedAsBefore.
        if (why->find("process-wide state") != std::string::npos)
            return FailedAt(context, *why);
        return NotLoadedAsBefore(*why);
    }
    if (const auto changed = FloatingPointMode::Capture().DifferenceFrom(atStart))
        return FailedAt(context, "loading left process-wide state changed: " + *changed);
    const WindowCloser closer(*host);
    const auto calls = Calls(*host);
    // Stops at the first failure, so the release and unload steps run only if everything before
    // them passed.
    for (const auto& [what, call] : calls)
        if (const auto failure = Compared(context, *host, what, call))
            return FailedAt(context, *failure);
    // The count includes the release and the unload: 3 subscribed events, 1 window and 2 menus
    // give 3 + 7 + 2 + 2 = 14 calls.
    return Outcome::Pass(
        "locale, signal handlers, environment and floating-point mode unchanged across loading and " +
        std::to_string(calls.size()) + " calls");
}

} // namespace

void AddProcessStateChecks(std::vector<CheckDefinition>& checks) {
    checks.push_back(
        CheckDefinition{.name = "process-state",
                        .proves = "Across loading, every subscribed event, the palette messages, every menu "
                                  "command, the release and the unload, the locale, the signal handlers, the "
                                  "environment and the floating-point mode stay as the host set them.",
                        .run = ProcessState});
}

} // namespace Validate
