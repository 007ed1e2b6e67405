/*
 * Turns the toolkit's window models into JSON, view texts and pictures. Each call walks
 * WindowRef::All anew and keeps nothing for the next one. ModelJson is the common base:
 * WindowsJson hashes its result into the view and then adds the picture, while CurrentView hashes
 * a fresh model in the same way. The two texts therefore agree as long as neither the model nor
 * the focus has changed.
 */
#include "WindowJson.hpp"

#include "Quoting.hpp"

#include <DG/Driver.hpp>
#include <DG/Picture.hpp>
#include <DG/WindowModel.hpp>

#include <cstdio>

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
    // Only items of this kind have the key, so a reader must check for it first.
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

// `focus`: the item the keys act on (0 none, and in an alert).
json ModelJson(const DG::Driver::WindowModel& window, Int16 focus) {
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
              {"focus", focus}};
    // As with an item's list, the key is absent for other kinds of window.
    if (window.kind == WindowKind::Alert)
        json["alert"] = AlertJson(window.alert);
    return json;
}

// Everything the window shows, told apart by a hash (FNV-1a): two views differ when anything in the model
// does, its selection and its focus as well.
std::string ViewOf(const json& model) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : JsonText(model)) {
        // Without the cast, a byte from 0x80 up would be sign-extended where char is signed and
        // would alter the upper bits of the hash too.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    // Sixteen hex digits and the terminating null; the format pads with zeros, so the text has the
    // same length for every hash.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The window's model, its view and its picture; `idPrefix` keeps the ids of the window's picture apart from
// those of the other pictures in the page.
json WindowJson(const DG::Driver::WindowModel& window, Int16 focus, const std::string& idPrefix) {
    json json = ModelJson(window, focus);
    // The right side is evaluated first (C++17), so the hash covers the model before "view" or
    // "svg" exists. CurrentView hashes the bare model too; adding a key earlier would make the two
    // differ.
    json["view"] = ViewOf(json);
    json["svg"] = DG::Driver::DrawWindow(window, {PageScale, idPrefix}).svg;
    return json;
}

} // namespace

json WindowsJson() {
    json windows = json::array();
    // The prefix counts the windows already added, so hidden ones use up no number: if the first
    // of three is hidden, the others get "w1-" and "w2-".
    for (const WindowRef& window : WindowRef::All())
        if (window.IsVisible())
            windows.push_back(
                WindowJson(window.Model(), window.Focus(), "w" + std::to_string(windows.size() + 1) + "-"));
    return windows;
}

std::optional<std::string> CurrentView(Int16 id) {
    for (const WindowRef& window : WindowRef::All())
        if (window.IsVisible() && window.Id() == id)
            return ViewOf(ModelJson(window.Model(), window.Focus()));
    return std::nullopt;
}

std::string WindowPng(Int16 id) {
    for (const WindowRef& window : WindowRef::All()) {
        if (window.IsVisible() && window.Id() == id) {
            const std::vector<std::uint8_t> png =
                DG::Driver::ToPng(DG::Driver::DrawWindow(window.Model(), {PageScale}));
            // Built from the iterators, so zero bytes inside the PNG are kept.
            return std::string(png.begin(), png.end());
        }
    }
    return "";
}

int ModalDepth() {
    int depth = 0;
    // An alert counts whether or not it is visible, a modal dialog only while it is, other kinds
    // not at all. A visible dialog with an alert over it gives 2.
    for (const WindowRef& window : WindowRef::All())
        if (window.Kind() == WindowKind::Alert || (window.Kind() == WindowKind::Modal && window.IsVisible()))
            ++depth;
    return depth;
}

} // namespace Server
