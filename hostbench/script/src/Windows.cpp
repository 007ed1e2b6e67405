/*
 * Turns the names in a command into toolkit references, and references into text for messages.
 * Handlers first resolve the window with TargetWindow, then an item or row in it with FindItem or
 * FindRow. TargetWindow may return a window that does not exist; callers that need a real one test
 * Exists or use ExistingTargetWindow.
 */
#include "Windows.hpp"

#include "RunnerState.hpp"
#include "Script/Lexer.hpp"

namespace Script {

DG::Driver::WindowRef TargetWindow(const Command& command) {
    const Arg* in = command.Option("in");
    if (in == nullptr)
        return DG::Driver::WindowRef::Front();
    return in->IsNumber() ? DG::Driver::WindowRef::ById(static_cast<Int16>(in->number))
                          : DG::Driver::WindowRef::ByTitle(in->text);
}

DG::Driver::WindowRef ExistingTargetWindow(const Command& command, const std::string& purpose) {
    DG::Driver::WindowRef window = TargetWindow(command);
    // The message tells a wrong "in" option from a command that relied on the front window when
    // none was open.
    if (!window.Exists())
        throw Failure("no window to " + purpose + ": " +
                      (command.HasOption("in") ? "no such window" : std::string("none is open")));
    return window;
}

std::string WindowName(const DG::Driver::WindowRef& window) {
    if (!window.Exists())
        return "no window";
    return std::string(DG::Driver::KindName(window.Kind())) + " " + std::to_string(window.Id()) + " " +
           Quote(window.Title());
}

namespace {

// Joins as "a", "a or b" or "a, b or c"; an empty list gives an empty string.
std::string OneOf(const std::vector<std::string>& choices) {
    std::string joined;
    for (std::size_t i = 0; i < choices.size(); ++i)
        joined += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + choices[i];
    return joined;
}

} // namespace

std::string WhatWouldClose(const DG::Driver::WindowRef& window) {
    std::vector<std::string> actions;
    if (window.Kind() == DG::Driver::WindowKind::Alert) {
        const std::vector<std::string> buttons = window.Alert().buttons;
        // An empty button is skipped but keeps its number: with "OK", an empty one and
        // "Abbrechen", the choices are `ok` and `acknowledge 3`.
        for (std::size_t i = 0; i < buttons.size(); ++i)
            if (!buttons[i].empty())
                actions.push_back(
                    (i == 0 ? std::string("`ok`") : "`acknowledge " + std::to_string(i + 1) + "`") + " (" +
                    Quote(buttons[i]) + ")");
        return OneOf(actions) + " would close it";
    }
    // Disabled buttons are left out. A button without text is named by its number, which FindItem
    // accepts as well.
    for (const DG::Driver::ItemRef& item : window.Items())
        if (item.Kind() == DG::Driver::ItemKind::Button && item.IsEnabled())
            actions.push_back(
                "`click " + (item.Text().empty() ? std::to_string(item.Number()) : Quote(item.Text())) + "`");
    // Added unconditionally, so the sentence always has at least one action to offer.
    actions.push_back("`close`");
    return "a user action such as " + OneOf(actions) + " would close it";
}

DG::Driver::ItemRef FindItem(const DG::Driver::WindowRef& window, const Arg& item) {
    return item.IsNumber() ? window.Item(static_cast<Int16>(item.number)) : window.ItemByText(item.text);
}

// A number is returned without being compared with the list, leaving the toolkit to judge it. A
// text gives the first row equal to it, counted from 1, so later duplicates can be reached only by
// number.
Int16 FindRow(const DG::Driver::WindowRef& window, const Arg& row) {
    if (row.IsNumber())
        return static_cast<Int16>(row.number);
    const std::vector<std::string> rows = window.List().Rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i] == row.text)
            return static_cast<Int16>(i + 1);
    throw DG::Driver::Refused("no row " + Quote(row.text) + " in the list of " + WindowName(window));
}

} // namespace Script
