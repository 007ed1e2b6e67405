// Where the host or the toolkit calls into the add-on, nothing may be thrown back at it. These wrap every
// such entry: the handlers, the palette callback and each toolkit notification.
#pragma once

#include "Alerts.hpp"

// A command the user started (a menu command, a button, a double click, a window action): whatever it
// throws ends it with the general error alert.
template <class Command>
void RunUserCommand(Command&& command) noexcept {
    try {
        command();
    } catch (...) {
        ShowUnexpectedErrorAlert();
    }
}

// A reaction to the host (a project event, a palette message): whatever it throws ends it silently, and the
// add-on keeps the state it had reached when the failure happened.
template <class Reaction>
void RunHostReaction(Reaction&& reaction) noexcept {
    try {
        reaction();
    } catch (...) {
        // The host has no use for the failure and the user did not ask for anything.
    }
}
