/*
 * Turns the serial and item numbers that a reference holds into live state, and throws Refused
 * with a readable reason when the user could not do what is asked. A caller first reaches the
 * window, panel or item, then runs the checks, and acts only after they pass. Nothing here changes
 * a window.
 */
#include "UserAccess.hpp"

#include "Describe.hpp"
#include "Registry.hpp"

namespace DG::detail {

using Driver::Refused;

namespace {

std::string WithArticle(Driver::ItemKind kind) {
    return std::string(kind == Driver::ItemKind::Edit ? "an " : "a ") + Driver::KindName(kind);
}

} // namespace

WindowState& ReachWindow(Int64 serial, const std::string& label) {
    // Serial 0 marks a lookup that found nothing; the label is then the whole reason, not a
    // window's name.
    if (serial == 0)
        throw Refused(label);
    WindowState* window = Registry::Get().Find(serial);
    if (window == nullptr)
        throw Refused(label + " is no longer there");
    return *window;
}

PanelState& ReachPanel(Int64 serial, const std::string& label) {
    WindowState& window = ReachWindow(serial, label);
    if (window.Kind() == Driver::WindowKind::Alert)
        throw Refused(window.Name() + " has no items: it is an alert");
    // The cast relies on alerts being ruled out above: windows of the other kinds are panels.
    return static_cast<PanelState&>(window);
}

ItemState& ReachItem(PanelState& panel, Int16 number, const std::string& missing) {
    if (number == 0)
        throw Refused(missing);
    ItemState* item = panel.FindItem(number);
    if (item == nullptr)
        throw Refused(panel.Name() + " has no item " + std::to_string(number));
    return *item;
}

// The refusals name the window or item, which is worth its text only when a refusal comes.
void CheckCanAct(const WindowState& window, const std::string& action) {
    const auto refuse = [&](const std::string& why) {
        throw Refused("cannot " + action + " in " + window.Name() + ": " + why);
    };
    // The order decides which reason is reported: a hidden palette behind a modal dialog is
    // refused as hidden.
    if (!window.IsOpen())
        refuse(window.Kind() == Driver::WindowKind::Palette ? "it is hidden" : "it is not open");
    const WindowState* modal = Registry::Get().TopModal();
    if (modal != nullptr && modal != &window)
        refuse("it is behind " + modal->Name());
    if (window.Kind() == Driver::WindowKind::Palette &&
        !static_cast<const PanelState&>(window).IsEventProcessing())
        refuse("it does not process events");
}

void CheckCanUse(const ItemState& item, Driver::ItemKind kind, const std::string& action) {
    const auto refuse = [&](const std::string& why) {
        throw Refused("cannot " + action + " " + ItemName(item) + ": " + why);
    };
    if (item.Kind() != kind)
        refuse("it is not " + WithArticle(kind));
    if (!item.enabled)
        refuse("it is disabled");
}

void CheckIsList(const ItemState& item, const std::string& reading) {
    if (!item.IsList())
        throw Refused("cannot read the " + reading + " of " + ItemName(item) + ": it is not a list");
}

void CheckRow(const ItemState& item, Int16 row, const std::string& action) {
    const std::size_t rows = item.list.rows.size();
    // Rows count from 1. Testing for less than 1 first keeps a negative row from becoming a huge
    // size_t. With 3 rows, 1 to 3 pass while 0 and 4 are refused.
    if (row < 1 || std::size_t(row) > rows)
        throw Refused("cannot " + action + " row " + std::to_string(row) + " of " + ItemName(item) +
                      ": it has " + std::to_string(rows) + (rows == 1 ? " row" : " rows"));
}

} // namespace DG::detail
