/*
 * Runs an alert as a modal window on the registry's stack. Run pushes the alert and drives the
 * registry's steps until Press has recorded a button; if no step brings one, Run reports a failure
 * and presses a button itself.
 */
#include "AlertState.hpp"

#include "Registry.hpp"

#include <algorithm>

namespace DG::detail {

Driver::AlertType AlertTypeOf(UInt16 typeField) {
    switch (typeField) {
    case 1:
        return Driver::AlertType::Information;
    case 2:
        return Driver::AlertType::Warning;
    default:
        return Driver::AlertType::Error;
    }
}

AlertState::AlertState(Driver::AlertView view, Driver::AlertType type)
    : WindowState(Driver::WindowKind::Alert, view.id, view.title), view(std::move(view)), type(type) {}

// Press has already popped the alert when Run ends normally; this pop covers an exception that
// leaves Run earlier.
AlertState::~AlertState() {
    Registry::Get().PopModal(*this);
}

bool AlertState::HasButton(int button) const {
    if (button < 1 || std::size_t(button) > view.buttons.size())
        return false;
    if (!view.buttons[std::size_t(button) - 1].empty())
        return true;
    const bool none =
        std::all_of(view.buttons.begin(), view.buttons.end(), [](const std::string& b) { return b.empty(); });
    return none && button == 1;
}

// Texts "OK", "Cancel" and an empty third give 2. With no text at all the loop finds nothing and
// the result is 1.
int AlertState::LastButton() const {
    for (int button = int(view.buttons.size()); button > 1; --button) {
        if (HasButton(button))
            return button;
    }
    return 1;
}

void AlertState::Press(int button) {
    pressed = button;
    Registry::Get().PopModal(*this);
    Registry::Get().TellListener([&](Driver::Listener& l) { l.AlertAcknowledged(view, button); });
}

AlertResponse AlertState::Run() {
    Registry& registry = Registry::Get();
    Join();
    registry.PushModal(*this);
    registry.TellListener([&](Driver::Listener& l) { l.AlertShown(view); });
    UInt64 stepsWithoutAction = 0;
    while (pressed == 0) {
        const UInt64 actionsBefore = registry.UserActions();
        const bool acted = registry.NextStep();
        // The step itself may have led to Press. Going on to the check below could then press a
        // second button.
        if (pressed != 0)
            break;
        // One user action in a step sets the count back to 0, so just consecutive idle steps add
        // up to the limit.
        stepsWithoutAction = registry.UserActions() == actionsBefore ? stepsWithoutAction + 1 : 0;
        if (!acted || stepsWithoutAction >= MaxStepsWithoutAction) {
            const std::string reason =
                acted ? "no user action in " + std::to_string(MaxStepsWithoutAction) + " steps"
                      : std::string("no user action left");
            registry.ReportFailure(Name() + " still open: " + reason);
            Press(LastButton());
        }
    }
    Leave();
    return static_cast<AlertResponse>(pressed);
}

} // namespace DG::detail
