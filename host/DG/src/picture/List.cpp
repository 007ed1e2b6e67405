// List boxes: the header, the visible rows with the selection, and a scroll bar when the rows overflow.
#include "Canvas.hpp"
#include "Theme.hpp"

#include <algorithm>
#include <cmath>

namespace DG::picture {

namespace {

// The horizontal span of one tab field, without the list's own x, which is added when the text and
// the clip are placed.
struct Column {
    double left = 0; // from the list's left edge
    double right = 0;
    // 1 centres the text and 2 sets it to the right; other values set it to the left, see
    // ColumnTextX.
    int justification = 0;
};

// Where each tab field's text goes: its layout when the module set one, else under its header.
std::vector<Column> ColumnsOf(const Driver::ListModel& list, double width) {
    // There is one column per header field, so a list without header fields shows no row text.
    // With fields of 100 and 60 in a width of 200 the columns are 0 to 100 and 100 to 200, as the
    // last one takes the remaining width.
    std::vector<Column> columns;
    double headerLeft = 0;
    for (std::size_t field = 0; field < list.header.size(); ++field) {
        const double headerRight = headerLeft + list.header[field].size;
        Column column{headerLeft, field + 1 == list.header.size() ? width : headerRight, 0};
        if (field < list.tabFields.size()) {
            const Driver::TabField& layout = list.tabFields[field];
            // An empty or reversed span counts as no layout, and the column keeps its place under
            // the header.
            if (layout.endPos > layout.begPos)
                column = {double(layout.begPos), double(layout.endPos), layout.justification};
        }
        columns.push_back(column);
        // Moves on by the header's sizes even when a layout replaced the column, so one field's
        // layout doesn't shift the fields after it.
        headerLeft = headerRight;
    }
    return columns;
}

void DrawHeader(Canvas& canvas, const Driver::ItemModel& item, const char* textColour) {
    const Driver::Rect& r = item.rect;
    const Driver::ListModel& list = item.list;
    // A header higher than the list is cut to the list's height; RowsAreaOf applies the same
    // limit, so the rows start where the header ends.
    const double height = std::min<double>(list.headerHeight, r.height);
    canvas.svg.Open("g", {{"class", "header"}, {"clip-path", canvas.Clip(r.x, r.y, r.width, height)}});
    canvas.svg.Rect(r.x, r.y, r.width, height, {{"fill", theme::HeaderFill}});
    canvas.svg.Line(r.x, r.y + height - 0.5, r.x + r.width, r.y + height - 0.5,
                    {{"stroke", theme::HeaderLine}});
    double left = r.x;
    for (const Driver::HeaderField& field : list.header) {
        canvas.svg.Text(left + theme::TextInset, theme::CenteredBaseline(r.y, height, item.font), field.text,
                        item.font, textColour);
        left += field.size;
        // No divider is drawn where a field ends within one unit of the list's right edge or
        // beyond it, as it would double the border.
        if (left < r.x + r.width - 1)
            canvas.svg.Line(left - 0.5, r.y + 3, left - 0.5, r.y + height - 3,
                            {{"stroke", theme::HeaderLine}});
    }
    canvas.svg.Close();
}

// The part of the list below the header, worked out once and shared by DrawRows and DrawScrollBar
// so that both agree on the first row and the width.
struct RowsArea {
    double top = 0;
    double height = 0;
    double width = 0;      // without the scroll bar
    std::size_t first = 0; // index of the first visible row
    std::size_t shown = 0; // rows that fit, whole or in part
    bool overflows = false;
};

RowsArea RowsAreaOf(const Driver::ItemModel& item) {
    const Driver::ListModel& list = item.list;
    RowsArea area;
    const double header = std::min<double>(list.headerHeight, item.rect.height);
    area.top = item.rect.y + header;
    area.height = item.rect.height - header;
    // The small slack keeps rounding from bringing up a scroll bar when the rows fit exactly. Ten
    // rows of 16 need 160, so in a height of 150 they overflow.
    area.overflows = double(list.rows.size()) * list.rowHeight > area.height + 0.01;
    area.width = item.rect.width - (area.overflows ? theme::ScrollBar : 0);
    // scrollTop counts rows from 1, and 0 or less is taken as 1. The result isn't limited by the
    // number of rows; DrawRows copes with a start beyond the end.
    area.first = std::size_t(std::max<int>(list.scrollTop, 1) - 1);
    // Rounded up to include a row cut by the lower edge: 150 / 16 = 9.375 gives 10. A row height
    // of 0 gives no rows instead of a division by zero.
    area.shown = list.rowHeight > 0 ? std::size_t(std::ceil(area.height / list.rowHeight)) : 0;
    return area;
}

// Gives the x that the matching Anchor refers to: the middle, the right end or the left end of the
// text. The right edge is held to the visible width, so a column from 100 to 200 in a width of 185
// is centred at 142.5 and stays clear of the scroll bar.
double ColumnTextX(const Column& column, double listLeft, double width, int justification) {
    if (justification == 1)
        return listLeft + (column.left + std::min(column.right, width)) / 2;
    if (justification == 2)
        return listLeft + std::min(column.right, width) - theme::TextInset;
    return listLeft + column.left + theme::TextInset;
}

const char* Anchor(int justification) {
    return justification == 1 ? "middle" : justification == 2 ? "end" : "start";
}

void DrawRows(Canvas& canvas, const Driver::ItemModel& item, const RowsArea& area) {
    const Driver::Rect& r = item.rect;
    const Driver::ListModel& list = item.list;
    // When the list is scrolled past its last row, `end` is below `first` and the loop over the
    // rows doesn't run.
    const std::size_t end = std::min(list.rows.size(), area.first + area.shown);
    // Takes rows from `first` on; the subtraction is unsigned, so an earlier row would wrap round
    // to a huge number.
    const auto rowTop = [&](std::size_t row) { return area.top + double(row - area.first) * list.rowHeight; };
    // `selected` counts from 1, with 0 or less for no selection. That test must come first, since
    // the conversion to an unsigned index after it would turn such values into huge ones.
    const bool selectedShown = list.selected >= 1 && std::size_t(list.selected) - 1 >= area.first &&
                               std::size_t(list.selected) - 1 < end;
    const bool coloured = canvas.active && item.enabled;
    canvas.svg.Open("g",
                    {{"class", "rows"}, {"clip-path", canvas.Clip(r.x, area.top, area.width, area.height)}});
    // The bar goes below the texts and spans all columns, so it has to be written before the
    // column groups.
    if (selectedShown)
        canvas.svg.Rect(
            r.x, rowTop(std::size_t(list.selected) - 1), area.width, list.rowHeight,
            {{"class", "selection"}, {"fill", coloured ? theme::Selection : theme::InactiveSelection}});
    const std::vector<Column> columns = ColumnsOf(list, area.width);
    for (std::size_t field = 0; field < columns.size(); ++field) {
        const Column& column = columns[field];
        const double right = std::min(column.right, area.width);
        // A clip per column keeps a long cell out of its neighbour. A column that begins beyond
        // the visible width gets a clip of width 0 and shows nothing.
        canvas.svg.Open("g", {{"clip-path", canvas.Clip(r.x + column.left, area.top,
                                                        std::max(0.0, right - column.left), area.height)}});
        for (std::size_t row = area.first; row < end; ++row) {
            // A row may have fewer cells than the header has fields; the rest stay blank.
            if (field >= list.rows[row].size())
                continue;
            const bool selected = std::size_t(list.selected) == row + 1;
            // Disabled comes first, then the selection. In a window behind, the selected row keeps
            // the normal text colour on the inactive bar.
            const char* colour = !item.enabled          ? theme::DisabledText
                                 : selected && coloured ? theme::SelectedText
                                                        : theme::Text;
            canvas.svg.Text(ColumnTextX(column, r.x, area.width, column.justification),
                            theme::CenteredBaseline(rowTop(row), list.rowHeight, item.font),
                            list.rows[row][field], item.font, colour, Anchor(column.justification));
        }
        canvas.svg.Close();
    }
    canvas.svg.Close();
}

// Called when the rows overflow a visible area, which implies at least one row and a row height
// above 0, so the divisions below have non-zero divisors.
void DrawScrollBar(Canvas& canvas, const Driver::ItemModel& item, const RowsArea& area) {
    const Driver::Rect& r = item.rect;
    const Driver::ListModel& list = item.list;
    const double left = r.x + r.width - theme::ScrollBar;
    const double fits = area.height / list.rowHeight;
    const double total = double(list.rows.size());
    const double thumb = std::clamp(area.height * fits / total, theme::MinThumb, area.height);
    // With 100 rows of which 20 fit, 80 are hidden, so a first row index of 40 puts the thumb
    // halfway. At least 1 is used, so an overflow by a fraction of a row doesn't inflate the
    // quotient, and the clamp holds the thumb at the end when the list is scrolled beyond its last
    // full page.
    const double hiddenRows = std::max(1.0, total - fits);
    const double travel = std::clamp(double(area.first) / hiddenRows, 0.0, 1.0);
    canvas.svg.Open("g", {{"class", "scrollbar"}});
    canvas.svg.Rect(left, area.top, theme::ScrollBar, area.height, {{"fill", theme::ScrollTrack}});
    canvas.svg.Line(left + 0.5, area.top, left + 0.5, area.top + area.height,
                    {{"stroke", theme::HeaderLine}});
    // The thumb's ends keep a gap of 2 to the track, which is why 2 is added to the top and 4
    // taken from the height.
    canvas.svg.Rect(left + 2.5, area.top + 2 + (area.height - thumb) * travel, theme::ScrollBar - 4,
                    thumb - 4, {{"rx", 3}, {"fill", theme::ScrollThumb}});
    canvas.svg.Close();
}

} // namespace

void DrawList(Canvas& canvas, const Driver::ItemModel& item) {
    const Driver::Rect& r = item.rect;
    canvas.svg.Rect(r.x, r.y, r.width, r.height,
                    {{"fill", item.enabled ? theme::FieldFill : theme::DisabledFill}});
    DrawHeader(canvas, item, item.enabled ? theme::Text : theme::DisabledText);
    const RowsArea area = RowsAreaOf(item);
    // A header that fills the whole list leaves no room for rows, and both rows and scroll bar are
    // skipped.
    if (area.height > 0) {
        DrawRows(canvas, item, area);
        if (area.overflows)
            DrawScrollBar(canvas, item, area);
    }
    // The border comes last so that the header's fill, the selection and the scroll bar can't
    // cover it.
    canvas.svg.Rect(
        r.x + 0.5, r.y + 0.5, r.width - 1, r.height - 1,
        {{"fill", "none"}, {"stroke", item.enabled ? theme::ButtonBorder : theme::DisabledBorder}});
}

} // namespace DG::picture
