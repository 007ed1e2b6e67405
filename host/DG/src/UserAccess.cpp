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

void CheckCanAct(const WindowState& window, const std::string& action) {
    const std::string refusal = "cannot " + action + " in " + window.Name() + ": ";
    if (!window.IsOpen()) {
        const bool palette = window.Kind() == Driver::WindowKind::Palette;
        throw Refused(refusal + (palette ? "it is hidden" : "it is not open"));
    }
    const WindowState* modal = Registry::Get().TopModal();
    if (modal != nullptr && modal != &window)
        throw Refused(refusal + "it is behind " + modal->Name());
    if (window.Kind() == Driver::WindowKind::Palette &&
        !static_cast<const PanelState&>(window).IsEventProcessing())
        throw Refused(refusal + "it does not process events");
}

void CheckCanUse(const ItemState& item, Driver::ItemKind kind, const std::string& action) {
    const std::string refusal = "cannot " + action + " " + ItemName(item) + ": ";
    if (item.Kind() != kind)
        throw Refused(refusal + "it is not " + WithArticle(kind));
    if (!item.enabled)
        throw Refused(refusal + "it is disabled");
}

void CheckIsList(const ItemState& item, const std::string& reading) {
    if (!item.IsList())
        throw Refused("cannot read the " + reading + " of " + ItemName(item) + ": it is not a list");
}

void CheckRow(const ItemState& item, Int16 row, const std::string& action) {
    const std::size_t rows = item.list.rows.size();
    if (row < 1 || std::size_t(row) > rows)
        throw Refused("cannot " + action + " row " + std::to_string(row) + " of " + ItemName(item) +
                      ": it has " + std::to_string(rows) + (rows == 1 ? " row" : " rows"));
}

} // namespace DG::detail
