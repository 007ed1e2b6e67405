// The process-wide state that belongs to the host, which a module must leave as it found it across every
// call into it: the locale (setlocale(LC_ALL, nullptr)) and the environment on every system; on POSIX each
// signal's disposition (sigaction); on Windows the thread's locale and the standard handles.
//
// Threads: capture on the thread that calls into the module.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Bench {

class ProcessState {
public:
    // One part of the state: "the locale" and its value "C".
    struct Setting {
        std::string what;
        std::string value;
        bool valueShown = false; // a change shows the values (a locale) or not (a handler's address)
        bool operator==(const Setting&) const = default;
    };

    static ProcessState Capture();

    // Nothing when equal; otherwise what differs, in one line: `the locale changed from "C" to
    // "de_DE.UTF-8"`, "the handler of signal 2 (SIGINT) changed", `the environment changed: +QMR_X=1`.
    std::optional<std::string> DifferenceFrom(const ProcessState& before) const;

private:
    std::vector<Setting> settings;
    std::vector<std::string> environment; // sorted
};

} // namespace Bench
