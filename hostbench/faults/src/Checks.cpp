/*
 * Decides whether a service call comes at a permitted time, and whether process-wide state changed
 * between two moments. PhaseRefusal is a plain lookup that keeps no state. For the second question
 * a caller takes one Capture before and one after the code under test, then asks the later
 * snapshot for its DifferenceFrom the earlier. Only the first difference is reported, in the order
 * locale, signals, environment. Capture reads the state and restores nothing.
 */
#include <Bench/Checks.hpp>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstring>
#include <unistd.h> // environ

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
    // Reached only by a value outside the enumerators; without a default case, compilers can warn
    // when a new phase lacks its text.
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
        if (phase == Phase::Running || phase == Phase::Releasing)
            return std::nullopt;
        return "allowed only while running or inside ReleaseAddOn";
    // The attribute and layer combination services and SetMenuItemFlags end up here, as would a
    // newly added operation. Inside ReleaseAddOn, GetAttribute is therefore refused while
    // UnregisterModelessWindow passes.
    default:
        if (phase == Phase::Running)
            return std::nullopt;
        return "allowed only while running";
    }
}

namespace {

// Turns the opaque sigset_t into a list that Disposition's operator== can compare.
std::vector<int> BlockedSignals(const sigset_t& mask) {
    std::vector<int> blocked;
    for (int signal = 1; signal < NSIG; ++signal) {
        if (sigismember(&mask, signal) == 1)
            blocked.push_back(signal);
    }
    return blocked;
}

std::string SignalText(int signal) {
    // Signals without an abbreviation, such as the real-time ones, give null and appear as the
    // bare number: "2 (SIGINT)", but "40".
    const char* name = sigabbrev_np(signal);
    return std::to_string(signal) + (name != nullptr ? std::string(" (SIG") + name + ")" : std::string());
}

// Both lists must be sorted for binary_search. A changed variable shows up twice, as its new and
// its old entry: " +LANG=C -LANG=de_DE.UTF-8".
std::string Difference(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    std::string text;
    for (const std::string& entry : after) {
        if (!std::binary_search(before.begin(), before.end(), entry))
            text += " +" + entry;
    }
    for (const std::string& entry : before) {
        if (!std::binary_search(after.begin(), after.end(), entry))
            text += " -" + entry;
    }
    return text;
}

} // namespace

ProcessState ProcessState::Capture() {
    ProcessState state;
    // A null locale only queries. The text is copied because a later setlocale call may overwrite
    // it.
    const char* locale = std::setlocale(LC_ALL, nullptr);
    state.locale = locale != nullptr ? locale : "";
    // Entry 0 stays unused, so that the index is the signal number.
    state.signals.resize(NSIG);
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        Disposition& disposition = state.signals[static_cast<std::size_t>(signal)];
        // A null new action leaves the disposition as it is. For a signal that sigaction refuses,
        // the other fields keep their defaults, so two snapshots agree on it.
        disposition.result = sigaction(signal, nullptr, &action);
        if (disposition.result == 0) {
            // The two handler members may share storage; SA_SIGINFO tells which one is in use.
            disposition.handler = (action.sa_flags & SA_SIGINFO) != 0
                                      ? reinterpret_cast<void*>(action.sa_sigaction)
                                      : reinterpret_cast<void*>(action.sa_handler);
            disposition.flags = action.sa_flags;
            disposition.blocked = BlockedSignals(action.sa_mask);
        }
    }
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        state.environment.emplace_back(*entry);
    // Sorting makes a mere reordering of environ count as no change, and Difference relies on it.
    std::sort(state.environment.begin(), state.environment.end());
    return state;
}

std::optional<std::string> ProcessState::DifferenceFrom(const ProcessState& before) const {
    if (locale != before.locale)
        return "the locale changed from \"" + before.locale + "\" to \"" + locale + "\"";
    for (std::size_t signal = 1; signal < signals.size() && signal < before.signals.size(); ++signal) {
        // Flags and the blocked signals count too, so this also reports a signal whose handler
        // function is still the same.
        if (signals[signal] != before.signals[signal])
            return "the handler of signal " + SignalText(static_cast<int>(signal)) + " changed";
    }
    if (environment != before.environment)
        return "the environment changed:" + Difference(before.environment, environment);
    return std::nullopt;
}

} // namespace Bench
