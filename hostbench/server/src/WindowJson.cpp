#include "WindowJson.hpp"

#include <DG/Driver.hpp>

namespace Server {

namespace {

using DG::Driver::ItemKind;
using DG::Driver::ItemRef;
using DG::Driver::WindowKind;
using DG::Driver::WindowRef;

nlohmann::json RectJson(const DG::Driver::Rect& rect) {
    return {{"x", rect.x}, {"y", rect.y}, {"width", rect.width}, {"height", rect.height}};
}

nlohmann::json ListJson(const ItemRef& list) {
    nlohmann::json header = nlohmann::json::array();
    for (Int16 field = 1; field <= list.TabFieldCount(); ++field)
        header.push_back({{"text", list.HeaderText(field)}, {"size", list.HeaderSize(field)}});
    return {{"header", header},
            {"rows", list.RowFields()},
            {"selected", list.Selected()},
            {"scrollTop", list.ScrollTop()}};
}

nlohmann::json ItemJson(const ItemRef& item) {
    nlohmann::json json{{"number", item.Number()},
                        {"kind", DG::Driver::KindName(item.Kind())},
                        {"rect", RectJson(item.Rect())},
                        {"text", item.Text()},
                        {"enabled", item.IsEnabled()}};
    if (item.Kind() == ItemKind::List)
        json["list"] = ListJson(item);
    return json;
}

nlohmann::json AlertJson(const WindowRef& window) {
    const DG::Driver::AlertView view = window.Alert();
    nlohmann::json buttons = nlohmann::json::array();
    for (std::size_t i = 0; i < view.buttons.size(); ++i)
        if (!view.buttons[i].empty())
            buttons.push_back({{"number", i + 1}, {"text", view.buttons[i]}});
    return {{"mainText", view.mainText}, {"detailText", view.detailText}, {"buttons", buttons}};
}

nlohmann::json WindowJson(const WindowRef& window, const WindowRef& front) {
    const DG::Driver::Size size = window.Size();
    nlohmann::json json{{"kind", DG::Driver::KindName(window.Kind())},
                        {"id", window.Id()},
                        {"title", window.Title()},
                        {"size", {{"width", size.width}, {"height", size.height}}},
                        {"visible", window.IsVisible()},
                        {"eventProcessing", window.IsEventProcessing()},
                        {"front", window == front}};
    nlohmann::json items = nlohmann::json::array();
    if (window.Kind() == WindowKind::Alert)
        json["alert"] = AlertJson(window);
    else
        for (const ItemRef& item : window.Items())
            items.push_back(ItemJson(item));
    json["items"] = items;
    return json;
}

} // namespace

nlohmann::json WindowsJson() {
    const WindowRef front = WindowRef::Front();
    nlohmann::json windows = nlohmann::json::array();
    for (const WindowRef& window : WindowRef::All())
        if (window.IsVisible())
            windows.push_back(WindowJson(window, front));
    return windows;
}

int ModalDepth() {
    int depth = 0;
    for (const WindowRef& window : WindowRef::All())
        if (window.Kind() == WindowKind::Alert || (window.Kind() == WindowKind::Modal && window.IsVisible()))
            ++depth;
    return depth;
}

} // namespace Server
