#include "WindowJson.hpp"

#include <DG/Driver.hpp>
#include <DG/Picture.hpp>
#include <DG/WindowModel.hpp>

namespace Server {

namespace {

using DG::Driver::WindowKind;
using DG::Driver::WindowRef;
using nlohmann::json;

json RectJson(const DG::Driver::Rect& rect) {
    return {{"x", rect.x}, {"y", rect.y}, {"width", rect.width}, {"height", rect.height}};
}

json ListJson(const DG::Driver::ListModel& list) {
    json header = json::array();
    for (const DG::Driver::HeaderField& field : list.header)
        header.push_back({{"text", field.text}, {"size", field.size}});
    return {{"header", header},
            {"rows", list.rows},
            {"selected", list.selected},
            {"scrollTop", list.scrollTop},
            {"headerHeight", list.headerHeight},
            {"rowHeight", list.rowHeight}};
}

json ItemJson(const DG::Driver::ItemModel& item) {
    json json{{"number", item.number},       {"kind", DG::Driver::KindName(item.kind)},
              {"rect", RectJson(item.rect)}, {"text", item.text},
              {"enabled", item.enabled},     {"focused", item.focused}};
    if (item.kind == DG::Driver::ItemKind::List)
        json["list"] = ListJson(item.list);
    return json;
}

json AlertJson(const DG::Driver::AlertModel& alert) {
    json buttons = json::array();
    for (const DG::Driver::AlertButton& button : alert.buttons)
        buttons.push_back({{"number", button.number}, {"text", button.text}});
    return {{"type", DG::Driver::KindName(alert.type)},
            {"mainText", alert.mainText},
            {"detailText", alert.detailText},
            {"buttons", buttons}};
}

json WindowJson(const DG::Driver::WindowModel& window) {
    json items = json::array();
    for (const DG::Driver::ItemModel& item : window.items)
        items.push_back(ItemJson(item));
    json json{{"kind", DG::Driver::KindName(window.kind)},
              {"id", window.id},
              {"title", window.title},
              {"size", {{"width", window.size.width}, {"height", window.size.height}}},
              {"frame", DG::Driver::KindName(window.frame)},
              {"visible", window.visible},
              {"eventProcessing", window.eventProcessing},
              {"front", window.front},
              {"growsHorizontally", window.growsHorizontally},
              {"growsVertically", window.growsVertically},
              {"items", items},
              {"svg", DG::Driver::DrawWindow(window, {PageScale}).svg}};
    if (window.kind == WindowKind::Alert)
        json["alert"] = AlertJson(window.alert);
    return json;
}

} // namespace

json WindowsJson() {
    json windows = json::array();
    for (const WindowRef& window : WindowRef::All())
        if (window.IsVisible())
            windows.push_back(WindowJson(window.Model()));
    return windows;
}

std::string WindowPng(Int16 id) {
    for (const WindowRef& window : WindowRef::All()) {
        if (window.IsVisible() && window.Id() == id) {
            const std::vector<std::uint8_t> png =
                DG::Driver::ToPng(DG::Driver::DrawWindow(window.Model(), {PageScale}));
            return std::string(png.begin(), png.end());
        }
    }
    return "";
}

int ModalDepth() {
    int depth = 0;
    for (const WindowRef& window : WindowRef::All())
        if (window.Kind() == WindowKind::Alert || (window.Kind() == WindowKind::Modal && window.IsVisible()))
            ++depth;
    return depth;
}

} // namespace Server
