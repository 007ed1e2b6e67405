#include "Describe.hpp"

#include "AlertState.hpp"
#include "PanelState.hpp"

#include <iomanip>
#include <sstream>

namespace DG::detail {

namespace {

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string RectText(const Driver::Rect& r) {
    std::ostringstream out;
    out << "(" << r.x << "," << r.y << " " << r.width << "x" << r.height << ")";
    return out.str();
}

std::string HeaderText(const ListState& list) {
    std::string text = "header";
    for (const HeaderField& field : list.header)
        text += " " + Quoted(field.text.ToUtf8()) + " [" + std::to_string(field.size) + "]";
    return text;
}

std::string RowText(const std::vector<GS::UniString>& row) {
    std::string text;
    for (std::size_t field = 0; field < row.size(); ++field) {
        if (field > 0)
            text += " | ";
        text += row[field].ToUtf8();
    }
    return text;
}

} // namespace

std::string DescribeItem(const ItemState& item) {
    std::ostringstream out;
    out << "  " << item.Number() << " " << std::left << std::setw(8) << Driver::KindName(item.Kind())
        << RectText(item.rect) << " ";
    if (item.IsList())
        out << HeaderText(item.list);
    else
        out << Quoted(item.text.ToUtf8());
    out << (item.enabled ? " enabled" : " disabled") << "\n";
    if (!item.IsList())
        return out.str();
    for (std::size_t row = 0; row < item.list.rows.size(); ++row) {
        const bool selected = std::size_t(item.list.selected) == row + 1;
        out << "    " << (selected ? "> " : "  ") << std::left << std::setw(4) << row + 1
            << RowText(item.list.rows[row]) << "\n";
    }
    return out.str();
}

std::string ItemName(const ItemState& item) {
    std::string name = "item " + std::to_string(item.Number()) + " (" + Driver::KindName(item.Kind());
    if (item.ShowsText())
        name += " " + Quoted(item.text.ToUtf8());
    return name + ") of " + item.Panel().Name();
}

std::string PanelState::Describe() const {
    std::ostringstream out;
    out << Driver::KindName(Kind()) << " " << Id() << " " << Quoted(Title()) << " " << size.width << "x"
        << size.height;
    if (Kind() == Driver::WindowKind::Palette)
        out << (visible ? " visible" : " hidden") << (eventProcessing ? "" : ", no event processing");
    else
        out << (running ? " open" : " not open");
    out << "\n";
    for (const std::unique_ptr<ItemState>& item : items)
        out << DescribeItem(*item);
    return out.str();
}

std::string AlertState::Describe() const {
    std::ostringstream out;
    out << "alert " << Id() << " " << Quoted(Title()) << "\n";
    out << "  main   " << Quoted(view.mainText) << "\n";
    out << "  detail " << Quoted(view.detailText) << "\n";
    for (std::size_t button = 0; button < view.buttons.size(); ++button) {
        if (HasButton(int(button) + 1))
            out << "  button " << button + 1 << " " << Quoted(view.buttons[button]) << "\n";
    }
    return out.str();
}

} // namespace DG::detail
