/*
 * Takes a snapshot of process-wide state and words the difference between two of them. Capture
 * sorts the environment entries, and the binary searches of the later comparison rely on that
 * order. Settings are compared by position and before the environment, and the first one that
 * differs is the whole answer.
 */
#include "Platform.hpp"

#include <Bench/ProcessState.hpp>

#include <algorithm>

namespace Bench {

namespace {

// A changed variable shows up twice: A=1 before and A=2 after give " +A=2 -A=1".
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
    state.settings = Platform::ProcessSettings();
    state.environment = Platform::EnvironmentEntries();
    std::sort(state.environment.begin(), state.environment.end());
    return state;
}

std::optional<std::string> ProcessState::DifferenceFrom(const ProcessState& before) const {
    for (std::size_t index = 0; index < settings.size() && index < before.settings.size(); ++index) {
        const Setting& was = before.settings[index];
        const Setting& is = settings[index];
        if (was == is)
            continue;
        // Such a setting is reported by name alone, as with a signal's handler address.
        if (!is.valueShown)
            return is.what + " changed";
        return is.what + " changed from \"" + was.value + "\" to \"" + is.value + "\"";
    }
    if (environment != before.environment)
        return "the environment changed:" + Difference(before.environment, environment);
    return std::nullopt;
}

} // namespace Bench
