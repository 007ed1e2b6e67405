// Alert boxes: the type's icon, the main text in bold, the detail text, the buttons at the bottom right.
#include "Canvas.hpp"
#include "Theme.hpp"

#include <algorithm>
#include <cmath>

namespace DG::picture {

// Works from top to bottom: main text, detail text, then the button row. The width is fixed and
// the height follows from the wrapped lines. Sizes are for the client area, without title bar or
// border.
AlertLayout LayOutAlert(const Driver::AlertModel& alert, const TextMetrics& metrics) {
    AlertLayout layout;
    layout.width = theme::AlertWidth;
    // Both paragraphs wrap to the same column, from the text's left edge to the right margin.
    const double textWidth = theme::AlertWidth - theme::AlertTextLeft - theme::AlertMargin;
    layout.mainLines = metrics.Wrap(alert.mainText, alert.mainFont, textWidth);
    layout.detailLines = metrics.Wrap(alert.detailText, alert.detailFont, textWidth);
    layout.mainTop = theme::AlertMargin;
    double bottom = layout.mainTop + double(layout.mainLines.size()) * theme::LineHeight(alert.mainFont);
    // The gap separates two paragraphs, so without main text the detail text starts at the top
    // margin itself.
    layout.detailTop = bottom + (layout.mainLines.empty() ? 0 : theme::AlertParagraphGap);
    // Without detail text `bottom` stays at the end of the main text, so the unused paragraph gap
    // does not push the buttons down.
    if (!layout.detailLines.empty())
        bottom = layout.detailTop + double(layout.detailLines.size()) * theme::LineHeight(alert.detailFont);
    // The row goes below the text or the icon, whichever reaches lower, so a one-line message
    // cannot pull the buttons up beside the icon. Rounding up puts it on a whole unit: 71.3
    // becomes 72.
    const double buttonsTop =
        std::ceil(std::max(bottom, theme::AlertMargin + theme::AlertIcon) + theme::AlertButtonsAbove);
    // Button 1, the default, at the right; the others to its left.
    double right = theme::AlertWidth - theme::AlertMargin;
    // Boxes are added in the model's order, and DrawAlert relies on box i belonging to button i.
    // For example, with a width of 300, a margin of 20, a gap of 10 and two buttons 80 wide, the
    // boxes start at x 200 and 110.
    for (const Driver::AlertButton& button : alert.buttons) {
        // Measured in the detail font because DrawAlert draws the labels in it; measuring in
        // another font could cut labels off.
        const double width =
            std::max(theme::AlertButtonMinWidth,
                     std::ceil(metrics.Width(button.text, alert.detailFont)) + theme::AlertButtonPadding);
        layout.buttons.push_back(Box{right - width, buttonsTop, width, theme::AlertButtonHeight});
        right -= width + theme::AlertButtonGap;
    }
    layout.height = buttonsTop + theme::AlertButtonHeight + theme::AlertMargin;
    return layout;
}

namespace {

void DrawErrorIcon(SvgWriter& svg, double cx, double cy, double r) {
    svg.Empty("circle", {{"cx", cx}, {"cy", cy}, {"r", r}, {"fill", theme::ErrorIcon}});
    const double arm = r * 0.42;
    // The group carries the stroke for both arms of the cross, which is why the lines have no
    // attributes of their own.
    svg.Open("g", {{"stroke", "#ffffff"}, {"stroke-width", 3.5}, {"stroke-linecap", "round"}});
    svg.Line(cx - arm, cy - arm, cx + arm, cy + arm, {});
    svg.Line(cx + arm, cy - arm, cx - arm, cy + arm, {});
    svg.Close();
}

void DrawWarningIcon(SvgWriter& svg, double cx, double cy, double r) {
    // The apex lies r above the centre and the base 0.86 r below it, as y grows downwards. For a
    // centre of 36,36 and r 16 the corners are 36,20, then 52,49.76 and 20,49.76.
    const std::string points = Number(cx) + "," + Number(cy - r) + " " + Number(cx + r) + "," +
                               Number(cy + r * 0.86) + " " + Number(cx - r) + "," + Number(cy + r * 0.86);
    svg.Empty("polygon", {{"points", points},
                          {"fill", theme::WarningIcon},
                          {"stroke", theme::WarningIconEdge},
                          {"stroke-width", 1.5},
                          {"stroke-linejoin", "round"}});
    // The exclamation mark: a bar from 0.42 r above the centre to 0.3 r below it, with the dot
    // under it at 0.62 r. It must follow the polygon, which would otherwise paint over it.
    svg.Line(cx, cy - r * 0.42, cx, cy + r * 0.3,
             {{"stroke", "#1e1e1e"}, {"stroke-width", 3.5}, {"stroke-linecap", "round"}});
    svg.Empty("circle", {{"cx", cx}, {"cy", cy + r * 0.62}, {"r", 2}, {"fill", "#1e1e1e"}});
}

void DrawInformationIcon(SvgWriter& svg, double cx, double cy, double r) {
    svg.Empty("circle", {{"cx", cx}, {"cy", cy}, {"r", r}, {"fill", theme::InformationIcon}});
    // The letter i: the dot sits above the stem, the reverse of the warning mark.
    svg.Empty("circle", {{"cx", cx}, {"cy", cy - r * 0.45}, {"r", 2.2}, {"fill", "#ffffff"}});
    svg.Line(cx, cy - r * 0.12, cx, cy + r * 0.5,
             {{"stroke", "#ffffff"}, {"stroke-width", 3.6}, {"stroke-linecap", "round"}});
}

void DrawIcon(SvgWriter& svg, Driver::AlertType type) {
    // The icon fills a square whose top left corner is at the margin on both axes, the same square
    // LayOutAlert keeps the buttons below.
    const double r = theme::AlertIcon / 2;
    const double cx = theme::AlertMargin + r;
    const double cy = theme::AlertMargin + r;
    svg.Open("g", {{"class", std::string("icon ") + Driver::KindName(type)}});
    switch (type) {
    case Driver::AlertType::Error:
        DrawErrorIcon(svg, cx, cy, r);
        break;
    case Driver::AlertType::Warning:
        DrawWarningIcon(svg, cx, cy, r);
        break;
    case Driver::AlertType::Information:
        DrawInformationIcon(svg, cx, cy, r);
        break;
    }
    svg.Close();
}

void DrawParagraph(SvgWriter& svg, const char* name, const std::vector<std::string>& lines, double top,
                   const Driver::Font& font) {
    // An empty paragraph writes no group at all, so the picture has no empty "main" or "detail"
    // element.
    if (lines.empty())
        return;
    svg.Open("g", {{"class", name}});
    const double lineHeight = theme::LineHeight(font);
    // Each line is centred in its own slot, and slot i starts i line heights below `top`. The line
    // height must be the one LayOutAlert used, or the text would run out of the space reserved for
    // it.
    for (std::size_t line = 0; line < lines.size(); ++line)
        svg.Text(theme::AlertTextLeft,
                 theme::CenteredBaseline(top + double(line) * lineHeight, lineHeight, font), lines[line],
                 font, theme::Text);
    svg.Close();
}

} // namespace

// `layout` must come from LayOutAlert for this same alert, because the buttons are matched to
// their boxes by index.
void DrawAlert(Canvas& canvas, const Driver::AlertModel& alert, const AlertLayout& layout) {
    DrawIcon(canvas.svg, alert.type);
    DrawParagraph(canvas.svg, "main", layout.mainLines, layout.mainTop, alert.mainFont);
    DrawParagraph(canvas.svg, "detail", layout.detailLines, layout.detailTop, alert.detailFont);
    for (std::size_t i = 0; i < alert.buttons.size(); ++i) {
        const Driver::AlertButton& button = alert.buttons[i];
        canvas.svg.Open("g", {{"class", "button"}, {"data-button", button.number}});
        // Alert buttons are drawn enabled, and the default ring goes by the button's number, not
        // by its place in the list.
        DrawButton(canvas, layout.buttons[i], button.text, alert.detailFont, true, button.number == 1);
        canvas.svg.Close();
    }
}

} // namespace DG::picture
