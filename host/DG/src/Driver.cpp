/*
 * Gives printable names to window and item kinds, supplies the do-nothing bodies of the listener's
 * callbacks, and hands the host's listener and step source to the registry, which keeps no trace
 * of them here.
 */
#include "Registry.hpp"

#include <DG/Driver.hpp>

namespace DG::Driver {

const char* KindName(WindowKind kind) {
    switch (kind) {
    case WindowKind::Modal:
        return "modal";
    case WindowKind::Palette:
        return "palette";
    case WindowKind::Alert:
        return "alert";
    }
    // Only a value outside the enumerators gets here. Without a default case, compilers can warn
    // when a new kind has no name.
    return "window";
}

const char* KindName(ItemKind kind) {
    switch (kind) {
    case ItemKind::Button:
        return "button";
    case ItemKind::List:
        return "list";
    case ItemKind::Text:
        return "text";
    case ItemKind::Edit:
        return "edit";
    }
    return "item";
}

Listener::~Listener() = default;
// Each callback ignores its event, so a derived listener needs to define only those it wants to
// hear.
void Listener::WindowOpened(const WindowRef& /*window*/) {}
void Listener::WindowClosed(const WindowRef& /*window*/) {}
void Listener::WindowShown(const WindowRef& /*window*/) {}
void Listener::WindowHidden(const WindowRef& /*window*/) {}
void Listener::AlertShown(const AlertView& /*alert*/) {}
void Listener::AlertAcknowledged(const AlertView& /*alert*/, int /*button*/) {}
void Listener::AlertMissing(Int16 /*id*/) {}
void Listener::DialogMissing(Int16 /*id*/, const std::string& /*reason*/) {}
void Listener::Failure(const std::string& /*what*/) {}
void Listener::NotificationStarted() {}
void Listener::NotificationFinished() {}

Listener* SetListener(Listener* listener) {
    return detail::Registry::Get().SetListener(listener);
}

StepSource SetStepSource(StepSource nextStep) {
    // The source is moved on, so nothing it captured is copied here.
    return detail::Registry::Get().SetStepSource(std::move(nextStep));
}

} // namespace DG::Driver
