// The text view of the window model.
#include "Describe.hpp"

#include "PanelState.hpp"

#include <DG/WindowModel.hpp>

#include <iomanip>
#include <sstream>

namespace DG::Driver {

namespace {

// Quotes and line breaks inside the text are not escaped, so the result is meant for reading and
// cannot be parsed back reliably.
std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// A rectangle at 10, 20 that is 80 wide and 22 high becomes "(10,20 80x22)".
std::string RectText(const Rect& r) {
    std::ostringstream out;
    out << "(" << r.x << "," << r.y << " " << r.width << "x" << r.height << ")";
    return out.str();
}

std::string HeaderText(const ListModel& list) {
    std::string text = "header";
    for (const HeaderField& field : list.header)
        text += " " + Quoted(field.text) + " [" + std::to_string(field.size) + "]";
    return text;
}

// The separator goes before each field but the first, so fields A and B give "A | B" and a single
// field stands alone.
std::string RowText(const std::vector<std::string>& row) {
    std::string text;
    for (std::size_t field = 0; field < row.size(); ++field) {
        if (field > 0)
            text += " | ";
        text += row[field];
    }
    return text;
}

std::string DescribeAlert(const WindowModel& window) {
    std::ostringstream out;
    out << "alert " << window.id << " " << Quoted(window.title) << "\n";
    out << "  main   " << Quoted(window.alert.mainText) << "\n";
    out << "  detail " << Quoted(window.alert.detailText) << "\n";
    for (const AlertButton& button : window.alert.buttons)
        out << "  button " << button.number << " " << Quoted(button.text) << "\n";
    return out.str();
}

} // namespace

// A list prints its header in place of a text and then one line per row; other items end after
// their first line. The width set by setw holds for the next output only, so it must be repeated
// for each padded column.
std::string Describe(const ItemModel& item) {
    const bool isList = item.kind == ItemKind::List;
    std::ostringstream out;
    out << "  " << item.number << " " << std::left << std::setw(8) << KindName(item.kind)
        << RectText(item.rect) << " " << (isList ? HeaderText(item.list) : Quoted(item.text))
        << (item.enabled ? " enabled" : " disabled") << "\n";
    if (!isList)
        return out.str();
    for (std::size_t row = 0; row < item.list.rows.size(); ++row) {
        // The selection counts from 1 and the loop from 0: selected 2 marks the row at index 1,
        // and selected 0 marks none.
        const bool selected = std::size_t(item.list.selected) == row + 1;
        out << "    " << (selected ? "> " : "  ") << std::left << std::setw(4) << row + 1
            << RowText(item.list.rows[row]) << "\n";
    }
    return out.str();
}

std::string Describe(const WindowModel& window) {
    // An alert has no items or size to print here, so it takes its own layout before the common
    // line is built.
    if (window.kind == WindowKind::Alert)
        return DescribeAlert(window);
    std::ostringstream out;
    out << KindName(window.kind) << " " << window.id << " " << Quoted(window.title) << " "
        << window.size.width << "x" << window.size.height;
    if (window.kind == WindowKind::Palette)
        out << (window.visible ? " visible" : " hidden")
            << (window.eventProcessing ? "" : ", no event processing");
    else
        out << (window.visible ? " open" : " not open");
    out << "\n";
    for (const ItemModel& item : window.items)
        out << Describe(item);
    return out.str();
}

const char* KindName(FrameKind kind) {
    switch (kind) {
    case FrameKind::Palette:
        return "palette";
    case FrameKind::ModalDialog:
        return "modal dialog";
    case FrameKind::Alert:
        return "alert";
    }
    // Reached only by a value outside the enumerators. Without a default label, compilers can warn
    // when a new enumerator has no case.
    return "window";
}

const char* KindName(AlertType type) {
    switch (type) {
    case AlertType::Error:
        return "error";
    case AlertType::Warning:
        return "warning";
    case AlertType::Information:
        return "information";
    }
    return "alert";
}

} // namespace DG::Driver

namespace DG::detail {

// A list is named by number and kind alone, as in "item 2 (list) of" and the panel's name, because
// its text is not shown.
std::string ItemName(const ItemState& item) {
    std::string name = "item " + std::to_string(item.Number()) + " (" + Driver::KindName(item.Kind());
    if (item.ShowsText())
        name += " \"" + item.text.ToUtf8() + "\"";
    return name + ") of " + item.Panel().Name();
}

} // namespace DG::detail
