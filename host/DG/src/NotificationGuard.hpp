// The edge between the toolkit and a module's notification code: nothing a notification throws gets past it.
#pragma once

#include "Registry.hpp"

#include <GSRoot/Definitions.hpp>

#include <exception>
#include <string>

namespace DG::detail {

// Runs `notify`; an exception that escapes it is reported as "exception escaped from <notification> of
// <panel id>: <what>". Returns false when one did.
template <class Notify>
bool RunNotification(const char* notification, Int16 panelId, Notify&& notify) noexcept {
    const auto report = [&](const char* what) {
        try {
            Registry::Get().ReportFailure(std::string("exception escaped from ") + notification + " of " +
                                          std::to_string(panelId) + ": " + what);
        } catch (...) {
            // Out of memory while building the message: the exception is still contained.
        }
    };
    // The listener hears the notification end before any report of what escaped it.
    struct Told {
        Told() noexcept {
            Registry::Get().TellListener([](Driver::Listener& l) { l.NotificationStarted(); });
        }
        ~Told() {
            Registry::Get().TellListener([](Driver::Listener& l) { l.NotificationFinished(); });
        }
        Told(const Told&) = delete;
        Told& operator=(const Told&) = delete;
    };
    try {
        const Told told;
        notify();
        return true;
    } catch (const std::exception& e) {
        report(e.what());
    } catch (...) {
        report("an exception of unknown type");
    }
    return false;
}

} // namespace DG::detail
