// The keys the toolkit acts on, as the host's toolkit handles them (see WindowRef::Key in <DG/Driver.hpp>).
#include "AlertState.hpp"
#include "Registry.hpp"
#include "UserAccess.hpp"

#include <DG/Driver.hpp>

namespace DG::Driver {

const char* KeyName(Key key) {
    switch (key) {
    case Key::Enter:
        return "enter";
    case Key::Escape:
        return "escape";
    case Key::Up:
        return "up";
    case Key::Down:
        return "down";
    case Key::Tab:
        return "tab";
    }
    return "?";
}

// Looks the name up by running each key through KeyName, so "down" gives Key::Down and an unknown
// name gives nullopt. A new key has to go into both this list and the switch above; if it is
// missing here, its name is not recognised.
std::optional<Key> KeyNamed(std::string_view name) {
    for (const Key key : {Key::Enter, Key::Escape, Key::Up, Key::Down, Key::Tab})
        if (name == KeyName(key))
            return key;
    return std::nullopt;
}

namespace {

using detail::ItemState;
using detail::PanelState;

// A disabled item cannot hold the focus, though disabling it leaves the panel's stored `focus`
// alone. FocusOf and MoveFocus therefore test this each time they need the focus.
bool TakesFocus(const ItemState& item) {
    return item.enabled && item.Kind() != ItemKind::Text;
}

// The toolkit's first choice: the first text field, else the first list, else the first button.
Int16 FirstFocus(const PanelState& panel) {
    for (const ItemKind kind : {ItemKind::Edit, ItemKind::List, ItemKind::Button}) {
        for (const auto& item : panel.Items())
            if (item->Kind() == kind && TakesFocus(*item))
                return item->Number();
    }
    // Zero stands for "nothing takes the focus", which MoveFocus tests for.
    return 0;
}

// The stored number counts only while its item exists and can take the focus. Otherwise the first
// choice is worked out afresh and not written back, so an item that is enabled again gets its
// focus back.
Int16 FocusOf(const PanelState& panel) {
    const ItemState* focused = panel.FindItem(panel.focus);
    return focused != nullptr && TakesFocus(*focused) ? panel.focus : FirstFocus(panel);
}

std::string Refusal(const detail::WindowState& window, Key key) {
    return "cannot press " + std::string(KeyName(key)) + " in " + window.Name() + ": ";
}

// Enter and Escape: the button they stand for, which must be a push button the user can click.
void PressButtonFor(PanelState& panel, Key key) {
    if (panel.Kind() == WindowKind::Palette)
        throw Refused(Refusal(panel, key) + "a palette has no " + (key == Key::Enter ? "default" : "cancel") +
                      " button");
    // The two buttons are found by item number alone: item 1 is the default, item 2 the cancel
    // button.
    const Int16 number = key == Key::Enter ? 1 : 2;
    ItemState* button = panel.FindItem(number);
    if (button == nullptr || button->Kind() != ItemKind::Button)
        throw Refused(Refusal(panel, key) + "it has no " + (key == Key::Enter ? "default" : "cancel") +
                      " button");
    if (!button->enabled)
        throw Refused(Refusal(panel, key) + "its " + (key == Key::Enter ? "default" : "cancel") +
                      " button \"" + button->text.ToUtf8() + "\" is disabled");
    // Counted before the click, because RunModal compares this count around a step to see whether
    // the user did anything. The click runs the module's handlers, which may destroy the panel, so
    // nothing here uses it afterwards.
    detail::Registry::Get().CountUserAction();
    panel.UserClick(*button);
}

void MoveSelection(PanelState& panel, Key key) {
    ItemState* list = panel.FindItem(FocusOf(panel));
    if (list == nullptr || !list->IsList())
        throw Refused(Refusal(panel, key) + "the focus is on no list");
    const auto rows = static_cast<Int16>(list->list.rows.size());
    const Int16 selected = list->list.selected;
    // With 5 rows and nothing selected, Down gives row 1 and Up gives row 5. The selection does
    // not wrap: Up from row 1 gives 0 and Down from row 5 gives 6, both refused below.
    Int16 next = 0;
    if (key == Key::Down)
        next = selected == 0 ? Int16(1) : Int16(selected + 1);
    else
        next = selected == 0 ? rows : Int16(selected - 1);
    if (rows == 0 || next < 1 || next > rows)
        throw Refused(Refusal(panel, key) + (rows == 0 ? std::string("the list is empty")
                                                       : "row " + std::to_string(selected) + " is the " +
                                                             (key == Key::Down ? "last" : "first")));
    detail::Registry::Get().CountUserAction();
    list->list.selected = next;
    // Moving above the top row scrolls up to it: with scrollTop 4, a move to row 3 makes scrollTop
    // 3.
    if (next < list->list.scrollTop)
        list->list.scrollTop = next;
}

void MoveFocus(PanelState& panel) {
    const Int16 current = FocusOf(panel);
    if (current == 0)
        throw Refused(Refusal(panel, Key::Tab) + "no item takes the focus");
    const auto& items = panel.Items();
    std::size_t at = 0;
    while (at < items.size() && items[at]->Number() != current)
        ++at;
    // Starts after the current item and wraps round, ending with that item itself: from place 2 of
    // three items it tries 0, 1 and 2. A sole focusable item thus keeps the focus, and the key
    // still counts as a user action.
    for (std::size_t step = 1; step <= items.size(); ++step) {
        const ItemState& candidate = *items[(at + step) % items.size()];
        if (TakesFocus(candidate)) {
            detail::Registry::Get().CountUserAction();
            panel.focus = candidate.Number();
            return;
        }
    }
}

} // namespace

void WindowRef::Key(Driver::Key key) const {
    detail::WindowState& window = detail::ReachWindow(serial, label);
    detail::CheckCanAct(window, std::string("press ") + KeyName(key));
    if (window.Kind() == WindowKind::Alert) {
        if (key != Key::Enter && key != Key::Escape)
            throw Refused(Refusal(window, key) + "an alert has only its buttons");
        detail::Registry::Get().CountUserAction();
        // Enter and Escape both press button 1 of an alert.
        static_cast<detail::AlertState&>(window).Press(1);
        return;
    }
    auto& panel = static_cast<PanelState&>(window);
    if (key == Key::Enter || key == Key::Escape)
        PressButtonFor(panel, key);
    else if (key == Key::Tab)
        MoveFocus(panel);
    else
        MoveSelection(panel, key);
}

// Gives the focus as the keys would use it, which may differ from the stored number, and 0 for an
// alert.
Int16 WindowRef::Focus() const {
    const detail::WindowState& window = detail::ReachWindow(serial, label);
    if (window.Kind() == WindowKind::Alert)
        return 0;
    return FocusOf(static_cast<const PanelState&>(window));
}

} // namespace DG::Driver
