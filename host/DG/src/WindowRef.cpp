/*
 * Implements the driver's handle on a window, which holds a serial number and a label. Apart from
 * Exists and Item, the calls on a handle look the window up again by its serial, so a handle can
 * outlive its window without pointing into it. A locator that finds nothing returns serial 0 with
 * the reason as its label, which goes to the lookup once the handle is used. Calls that act for
 * the user run their checks first, then count the action in the Registry, and only then change the
 * window.
 */
#include "AlertState.hpp"
#include "Registry.hpp"
#include "UserAccess.hpp"

#include <DG/Driver.hpp>
#include <DG/WindowModel.hpp>

#include <algorithm>

namespace DG::Driver {

WindowRef::WindowRef(Int64 serial, std::string label) : serial(serial), label(std::move(label)) {}

WindowRef WindowRef::BySerial(Int64 serial) {
    const detail::WindowState* window = detail::Registry::Get().Find(serial);
    if (window == nullptr)
        return WindowRef(0, "no window " + std::to_string(serial));
    // The label is a copy of the name taken now, so messages can still name the window after it
    // has left the list.
    return WindowRef(serial, window->Name());
}

// Serial 0 can stand for "not found" because the registry numbers from 1 and a window outside the
// list has serial 0.
WindowRef WindowRef::Located(Int64 serial, const std::string& missing) {
    return serial != 0 ? BySerial(serial) : WindowRef(0, missing);
}

namespace {

Int64 SerialOf(const detail::WindowState* window) {
    return window != nullptr ? window->Serial() : 0;
}

} // namespace

WindowRef WindowRef::Front() {
    return Located(SerialOf(detail::Registry::Get().Front()), "no window open");
}

// Oldest first, as the registry keeps them. Loaded panels that are not shown are included, because
// being in the list does not depend on IsOpen.
std::vector<WindowRef> WindowRef::All() {
    std::vector<WindowRef> all;
    for (const detail::WindowState* window : detail::Registry::Get().Windows())
        all.push_back(WindowRef(window->Serial(), window->Name()));
    return all;
}

namespace {

// Walks from the back of the list, where the newest window stands. If windows with serials 3 and 7
// both match, the result is 7.
template <class Matches>
const detail::WindowState* Newest(Matches&& matches) {
    const std::vector<detail::WindowState*>& windows = detail::Registry::Get().Windows();
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        if (matches(**window))
            return *window;
    }
    return nullptr;
}

} // namespace

WindowRef WindowRef::ById(Int16 resId) {
    return Located(SerialOf(Newest([resId](const detail::WindowState& w) { return w.Id() == resId; })),
                   "no window with id " + std::to_string(resId));
}

// The whole title must match exactly; of several windows with the same title the newest is taken.
WindowRef WindowRef::ByTitle(const std::string& title) {
    return Located(SerialOf(Newest([&title](const detail::WindowState& w) { return w.Title() == title; })),
                   "no window titled \"" + title + "\"");
}

// Asks the registry directly instead of going through ReachWindow, so a missing window is an
// answer here and not an error.
bool WindowRef::Exists() const {
    return detail::Registry::Get().Find(serial) != nullptr;
}

WindowKind WindowRef::Kind() const {
    return detail::ReachWindow(serial, label).Kind();
}

Int16 WindowRef::Id() const {
    return detail::ReachWindow(serial, label).Id();
}

std::string WindowRef::Title() const {
    return detail::ReachWindow(serial, label).Title();
}

Size WindowRef::Size() const {
    return detail::ReachWindow(serial, label).GetSize();
}

// A panel that is loaded but not shown exists and can be read, yet is not visible.
bool WindowRef::IsVisible() const {
    return detail::ReachWindow(serial, label).IsOpen();
}

bool WindowRef::IsEventProcessing() const {
    const detail::WindowState& window = detail::ReachWindow(serial, label);
    // Only palettes carry the flag, so dialogs and alerts answer true. The kind test must come
    // first, since an alert is not a PanelState and the cast would be invalid.
    return window.Kind() != WindowKind::Palette ||
           static_cast<const detail::PanelState&>(window).IsEventProcessing();
}

Int64 WindowRef::Reference() const {
    const detail::WindowState& window = detail::ReachWindow(serial, label);
    return window.Kind() == WindowKind::Alert ? 0 : window.Serial();
}

std::optional<Int16> WindowRef::ShowArgument() const {
    const detail::WindowState& window = detail::ReachWindow(serial, label);
    if (window.Kind() != WindowKind::Palette)
        return std::nullopt;
    return static_cast<const detail::PanelState&>(window).ShowArgument();
}

// Nothing is looked up here: a wrong number or a closed window shows only when the ItemRef is
// used, with the message prepared now.
ItemRef WindowRef::Item(Int16 number) const {
    return ItemRef(serial, label, number, "no item " + std::to_string(number) + " in " + label);
}

namespace {

// The one item of `panel` that `matches`; Refused-style reasons for none or several go to `why`.
Int16 TheOnly(const detail::PanelState& panel, const std::function<bool(const detail::ItemState&)>& matches,
              const std::string& what, std::string* why) {
    // Holds the last match, which is returned only if the count ends at 1. With two matches the
    // result is 0 and the reason reads like "... has 2 of list". On success `why` is left
    // untouched.
    Int16 found = 0;
    int count = 0;
    for (const std::unique_ptr<detail::ItemState>& item : panel.Items()) {
        if (matches(*item)) {
            found = item->Number();
            ++count;
        }
    }
    if (count == 1)
        return found;
    *why = panel.Name() + (count == 0 ? " has no " : " has " + std::to_string(count) + " of ") + what;
    return 0;
}

} // namespace

// A button wins over another item that shows the same text: the wider search runs when the first
// one reported no such button.
ItemRef WindowRef::ItemByText(const std::string& text) const {
    const detail::PanelState& panel = detail::ReachPanel(serial, label);
    const GS::UniString wanted = GS::UniString::FromUtf8(text.data(), text.size());
    std::string why;
    Int16 number = TheOnly(
        panel, [&](const detail::ItemState& i) { return i.Kind() == ItemKind::Button && i.text == wanted; },
        "button labelled \"" + text + "\"", &why);
    if (number == 0 && why.find(" has no ") != std::string::npos) {
        number = TheOnly(
            panel, [&](const detail::ItemState& i) { return i.ShowsText() && i.text == wanted; },
            "item showing \"" + text + "\"", &why);
    }
    return ItemRef(serial, label, number, why);
}

// With no list or several, the returned ItemRef has number 0 and carries the reason.
ItemRef WindowRef::List() const {
    const detail::PanelState& panel = detail::ReachPanel(serial, label);
    std::string why;
    const Int16 number = TheOnly(
        panel, [](const detail::ItemState& i) { return i.IsList(); }, "list", &why);
    return ItemRef(serial, label, number, why);
}

std::vector<ItemRef> WindowRef::Items() const {
    std::vector<ItemRef> items;
    for (const std::unique_ptr<detail::ItemState>& item : detail::ReachPanel(serial, label).Items())
        items.push_back(ItemRef(serial, label, item->Number(), {}));
    return items;
}

// All checks come before the count and the change, so a refused resize leaves both the panel and
// the number of user actions as they were.
void WindowRef::Resize(Int16 dh, Int16 dv) const {
    detail::PanelState& panel = detail::ReachPanel(serial, label);
    detail::CheckCanAct(panel, "resize");
    const std::string refusal = "cannot resize " + panel.Name() + ": ";
    // A zero change passes even where the side is fixed, so a panel that grows only in height can
    // be resized by (0, 20).
    if (dh != 0 && !panel.growsHorizontally)
        throw Refused(refusal + "its width is fixed");
    if (dv != 0 && !panel.growsVertically)
        throw Refused(refusal + "its height is fixed");
    // Computed in int, so a sum beyond the Int16 range reaches the checks below unwrapped: 30000 +
    // 10000 stays 40000.
    const int width = int(panel.size.width) + dh;
    const int height = int(panel.size.height) + dv;
    if (width < 0 || height < 0)
        throw Refused(refusal + "it would be smaller than nothing");
    if (width > MaxWindowSide || height > MaxWindowSide) {
        // An int copy gives std::min two arguments of one type. The message ends with the largest
        // change that fits: if the limit were 1000, widening 900 by 200 would suggest 100, while a
        // side within the limit keeps the change asked for.
        const int side = MaxWindowSide;
        throw Refused(refusal + "it would be " + std::to_string(width) + " x " + std::to_string(height) +
                      ", and the toolkit lays out no window larger than " + std::to_string(side) + " x " +
                      std::to_string(side) + " (resize " +
                      std::to_string(std::min(width, side) - panel.size.width) + " " +
                      std::to_string(std::min(height, side) - panel.size.height) + " at most)");
    }
    detail::Registry::Get().CountUserAction();
    panel.UserResize(dh, dv);
}

void WindowRef::Close() const {
    detail::WindowState& window = detail::ReachWindow(serial, label);
    // Tested before CheckCanAct, so an alert gets this reason whatever is in front of it. It also
    // makes the cast to PanelState below valid.
    if (window.Kind() == WindowKind::Alert)
        throw Refused("cannot close " + window.Name() + ": an alert closes by one of its buttons");
    detail::CheckCanAct(window, "close");
    detail::Registry::Get().CountUserAction();
    static_cast<detail::PanelState&>(window).UserClose();
}

void WindowRef::Acknowledge(int button) const {
    detail::WindowState& window = detail::ReachWindow(serial, label);
    if (window.Kind() != WindowKind::Alert)
        throw Refused("cannot acknowledge " + window.Name() + ": it is not an alert");
    detail::CheckCanAct(window, "acknowledge");
    auto& alert = static_cast<detail::AlertState&>(window);
    // Checked before the action is counted, so a wrong button number neither counts nor closes
    // anything.
    if (!alert.HasButton(button))
        throw Refused("cannot press button " + std::to_string(button) + " of " + window.Name() +
                      ": it has no such button");
    detail::Registry::Get().CountUserAction();
    alert.Press(button);
}

// Reading needs no CheckCanAct, so an alert behind another modal window can still be read.
AlertView WindowRef::Alert() const {
    detail::WindowState& window = detail::ReachWindow(serial, label);
    if (window.Kind() != WindowKind::Alert)
        throw Refused("cannot read the alert of " + window.Name() + ": it is not an alert");
    return static_cast<detail::AlertState&>(window).View();
}

WindowModel WindowRef::Model() const {
    return detail::ReachWindow(serial, label).Model();
}

std::string WindowRef::Describe() const {
    // The qualification is needed: inside the class, plain Describe would find this member, which
    // takes no argument.
    return Driver::Describe(Model());
}

} // namespace DG::Driver
