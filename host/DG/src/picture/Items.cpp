// Push buttons, static texts and edit fields.
#include "Canvas.hpp"
#include "Theme.hpp"

#include <algorithm>

namespace DG::picture {

namespace {

const char* TextColour(bool enabled) {
    return enabled ? theme::Text : theme::DisabledText;
}

// Leaves the group open; DrawItem closes it after the item's own drawing.
void OpenItem(Canvas& canvas, const Driver::ItemModel& item) {
    canvas.svg.Open("g", {{"class", Driver::KindName(item.kind)}, {"data-item", int(item.number)}});
}

void DrawStaticText(Canvas& canvas, const Driver::ItemModel& item) {
    const Driver::Rect& r = item.rect;
    // Text that is too long is cut at the item's rectangle, neither wrapped nor shortened.
    canvas.svg.Open("g", {{"clip-path", canvas.Clip(r.x, r.y, r.width, r.height)}});
    canvas.svg.Text(r.x, theme::CenteredBaseline(r.y, r.height, item.font), item.text, item.font,
                    TextColour(item.enabled));
    canvas.svg.Close();
}

// The field scrolls its text so that the caret, at the end, stays in view.
void DrawEdit(Canvas& canvas, const Driver::ItemModel& item) {
    const Driver::Rect& r = item.rect;
    // Focus shows only in an enabled field of the front window; otherwise neither ring nor caret
    // is drawn and the text is not scrolled.
    const bool focused = item.focused && canvas.active && item.enabled;
    // The half unit inset keeps the one unit wide stroke inside the item: for x 10 it covers 10 to
    // 11.
    canvas.svg.Rect(r.x + 0.5, r.y + 0.5, r.width - 1, r.height - 1,
                    {{"fill", item.enabled ? theme::FieldFill : theme::DisabledFill},
                     {"stroke", item.enabled ? theme::ButtonBorder : theme::DisabledBorder}});
    // Held at zero for a field narrower than its two insets, which would otherwise add to the
    // shift.
    const double inner = std::max(0.0, double(r.width) - 2 * theme::TextInset);
    const double textWidth = canvas.metrics.Width(item.text, item.font);
    // With 90 units of room and text 120 wide the shift is 30, which puts the end of the text at
    // the right inset. Without focus the start of the text shows.
    const double shift = focused ? std::max(0.0, textWidth - inner) : 0.0;
    const double left = r.x + theme::TextInset - shift;
    // Slightly smaller than the field, so scrolled text does not run over the border.
    canvas.svg.Open("g", {{"clip-path", canvas.Clip(r.x + 2, r.y + 1, r.width - 4, r.height - 2)}});
    canvas.svg.Text(left, theme::CenteredBaseline(r.y, r.height, item.font), item.text, item.font,
                    TextColour(item.enabled));
    canvas.svg.Close();
    if (!focused)
        return;
    // Drawn after the clipped group is closed, because the ring lies outside the field and would
    // be cut off.
    canvas.svg.Rect(r.x - 1, r.y - 1, r.width + 2, r.height + 2,
                    {{"fill", "none"}, {"stroke", theme::FocusRing}, {"stroke-width", 2}, {"rx", 2}});
    // Follows from the same `left` as the text, so the caret stays at its end whether or not the
    // text is scrolled.
    const double caret = left + textWidth + 0.5;
    canvas.svg.Line(caret, r.y + 4, caret, r.y + r.height - 4,
                    {{"stroke", theme::Text}, {"stroke-width", 1}});
}

} // namespace

void DrawButton(Canvas& canvas, const Box& box, const std::string& label, const Driver::Font& font,
                bool enabled, bool isDefault) {
    // A disabled button gets the thin disabled border even if it is the default, so the ring shows
    // only on an enabled one.
    canvas.svg.Rect(box.x + 0.5, box.y + 0.5, box.width - 1, box.height - 1,
                    {{"rx", theme::ButtonRadius},
                     {"fill", enabled ? theme::ButtonFill : theme::DisabledFill},
                     {"stroke", !enabled    ? theme::DisabledBorder
                                : isDefault ? theme::DefaultButtonBorder
                                            : theme::ButtonBorder},
                     {"stroke-width", isDefault && enabled ? 2 : 1}});
    // The label is centred on the box but clipped two units in from each side, so a label that is
    // too long loses both ends equally.
    canvas.svg.Open("g", {{"clip-path", canvas.Clip(box.x + 2, box.y, box.width - 4, box.height)}});
    canvas.svg.Text(box.x + box.width / 2.0, theme::CenteredBaseline(box.y, box.height, font), label, font,
                    TextColour(enabled), "middle");
    canvas.svg.Close();
}

// Every kind draws inside the group opened here, so its parts can be found by item number.
void DrawItem(Canvas& canvas, const Driver::ItemModel& item) {
    OpenItem(canvas, item);
    switch (item.kind) {
    case Driver::ItemKind::Button:
        // Buttons of a panel are drawn without the default ring; in these drawings it comes from
        // DrawAlert.
        DrawButton(canvas, BoxOf(item.rect), item.text, item.font, item.enabled, false);
        break;
    case Driver::ItemKind::Text:
        DrawStaticText(canvas, item);
        break;
    case Driver::ItemKind::Edit:
        DrawEdit(canvas, item);
        break;
    case Driver::ItemKind::List:
        DrawList(canvas, item);
        break;
    }
    canvas.svg.Close();
}

} // namespace DG::picture
