/*
 * Turns window and alert callbacks into transcript lines, with titles and labels passed through
 * Quoted. The four window callbacks share one helper, which copes with a window that can no longer
 * be read. Notifications and failures add no line here: they go to the host state's allocation
 * counting and failure handling.
 */
#include "ToolkitListener.hpp"

#include "HostState.hpp"

namespace Bench {

namespace {

// With a size the text ends like "Title" 300x200; without one it stops after the quoted title.
std::string WindowText(const DG::Driver::WindowRef& window, bool withSize) {
    std::string text = std::string(DG::Driver::KindName(window.Kind())) + " " + std::to_string(window.Id()) +
                       " " + Quoted(window.Title());
    if (withSize) {
        const DG::Driver::Size size = window.Size();
        text.append(" ").append(std::to_string(size.width)).append("x").append(std::to_string(size.height));
    }
    return text;
}

} // namespace

std::string DescribeAlert(const DG::Driver::AlertView& alert) {
    std::string text = std::to_string(alert.id) + " title " + Quoted(alert.title) + " main " +
                       Quoted(alert.mainText) + " detail " + Quoted(alert.detailText) + " buttons";
    bool any = false;
    for (const std::string& button : alert.buttons) {
        // Empty labels are left out, so the labels listed can be fewer than the alert's button
        // numbers.
        if (!button.empty()) {
            text.append(" ").append(Quoted(button));
            any = true;
        }
    }
    return any ? text : text + " none";
}

void ToolkitListener::Window(const char* what, const DG::Driver::WindowRef& window, bool withSize) {
    // The text is complete before Add runs, so a window that throws when read leaves no partial
    // line, only the fallback, which asks the window for nothing.
    try {
        state.transcript.Add(LineKind::Window, std::string(what) + " " + WindowText(window, withSize));
    } catch (const std::exception&) {
        state.transcript.Add(LineKind::Window, std::string(what) + " a window that is gone");
    }
}

void ToolkitListener::WindowOpened(const DG::Driver::WindowRef& window) {
    Window("opened", window, true);
}

void ToolkitListener::WindowClosed(const DG::Driver::WindowRef& window) {
    Window("closed", window, false);
}

void ToolkitListener::WindowShown(const DG::Driver::WindowRef& window) {
    Window("shown", window, true);
}

void ToolkitListener::WindowHidden(const DG::Driver::WindowRef& window) {
    Window("hidden", window, false);
}

void ToolkitListener::AlertShown(const DG::Driver::AlertView& alert) {
    state.transcript.Add(LineKind::Alert, DescribeAlert(alert));
}

void ToolkitListener::AlertAcknowledged(const DG::Driver::AlertView& alert, int button) {
    // Buttons count from 1: button 2 reads buttons[1]. Button 0 gives -1, which the cast turns
    // into the largest size_t, so the bounds test fails and the label is "?".
    const std::size_t index = static_cast<std::size_t>(button - 1);
    const std::string label = index < alert.buttons.size() ? Quoted(alert.buttons[index]) : "?";
    state.transcript.Add(LineKind::Alert, std::to_string(alert.id) + " acknowledged with button " +
                                              std::to_string(button) + " " + label);
}

void ToolkitListener::AlertMissing(Int16 id) {
    state.transcript.Add(LineKind::Alert,
                         std::to_string(id) + " not shown: the module has no such alert resource");
}

void ToolkitListener::DialogMissing(Int16 id, const std::string& reason) {
    state.transcript.Add(LineKind::Window, "dialog " + std::to_string(id) + " failed to load: " + reason);
}

void ToolkitListener::NotificationStarted() {
    // Paired with the Leave in NotificationFinished; without it the module's party would stay
    // entered.
    state.allocations.Enter(AllocationCounting::Party::Module);
}

void ToolkitListener::NotificationFinished() {
    state.allocations.Leave();
}

void ToolkitListener::Failure(const std::string& what) {
    state.ToolkitFailure(what);
}

} // namespace Bench
