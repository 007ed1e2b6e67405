// Window frames: a palette's slim title bar, a modal dialog's and an alert's title bar, a close box.
#include "Canvas.hpp"
#include "Theme.hpp"

#include <cmath>

namespace DG::picture {

// The counter rises before use: with the prefix "a-" the first id is "a-clip1" and the result
// "url(#a-clip1)". The rectangle is written at once, so a call made inside the arguments of Open
// lands before the group that uses it.
std::string Canvas::Clip(double x, double y, double width, double height) {
    const std::string id = idPrefix + "clip" + std::to_string(++clips);
    svg.ClipRect(id, x, y, width, height);
    return "url(#" + id + ")";
}

double TitleBarHeight(Driver::FrameKind frame) {
    return frame == Driver::FrameKind::Palette ? theme::PaletteTitleBar : theme::DialogTitleBar;
}

namespace {

void DrawCloseBox(Canvas& canvas, double right, double titleHeight, const char* colour) {
    // The cross is centred in a square as wide as the bar is high: for a height of 20 it is 7.6
    // wide and ends 6.2 short of `right`. The caller has already taken the border off `right`,
    // while y adds it here.
    const double size = titleHeight * 0.38;
    const double x = right - titleHeight / 2 - size / 2;
    const double y = (titleHeight - size) / 2 + theme::Border;
    canvas.svg.Open("g", {{"stroke", colour}, {"stroke-width", 1.4}, {"stroke-linecap", "round"}});
    canvas.svg.Line(x, y, x + size, y + size, {});
    canvas.svg.Line(x + size, y, x, y + size, {});
    canvas.svg.Close();
}

} // namespace

void DrawFrame(Canvas& canvas, const Driver::WindowModel& window, Driver::Extent outer) {
    const bool palette = window.frame == Driver::FrameKind::Palette;
    const double title = TitleBarHeight(window.frame);
    const char* border = palette ? theme::PaletteBorder : theme::DialogBorder;
    // Being inactive outranks the frame kind, so palettes and dialogs behind the front window
    // share one bar colour.
    const char* bar = !canvas.active ? theme::InactiveTitle
                      : palette      ? theme::PaletteTitle
                                     : theme::DialogTitle;
    const char* text = canvas.active ? theme::TitleText : theme::InactiveTitleText;
    const Driver::Font font = palette ? theme::PaletteTitleFont() : theme::DialogTitleFont();

    canvas.svg.Open("g", {{"class", "frame"}});
    // The border is a full rectangle that the bar and the client fill then cover except for its
    // edge, so these three must stay in this order.
    canvas.svg.Rect(0, 0, outer.width, outer.height, {{"fill", border}});
    canvas.svg.Rect(theme::Border, theme::Border, outer.width - 2 * theme::Border, title, {{"fill", bar}});
    canvas.svg.Rect(theme::Border, theme::Border + title, outer.width - 2 * theme::Border,
                    outer.height - title - 2 * theme::Border, {{"fill", theme::WindowFill}});
    // Keeps a long title off the close box. With an outer width of 200, a border of 1 and a bar
    // height of 20, the clip runs from 5 to 175 and the close box's square starts at 179.
    const double closeRoom = title;
    canvas.svg.Open("g",
                    {{"clip-path", canvas.Clip(theme::Border + 4, theme::Border,
                                               outer.width - 2 * theme::Border - closeRoom - 8, title)}});
    const double baseline = theme::CenteredBaseline(theme::Border, title, font);
    if (palette)
        canvas.svg.Text(theme::Border + 6, baseline, window.title, font, text);
    else
        // Centred on a whole dialog unit, as the pictures were reviewed.
        canvas.svg.Text(std::floor(outer.width / 2), baseline, window.title, font, text, "middle");
    canvas.svg.Close();
    DrawCloseBox(canvas, outer.width - theme::Border, title, text);
    canvas.svg.Close();
}

void DrawSizeGrip(Canvas& canvas, Driver::Size client) {
    const double right = client.width - 2;
    const double bottom = client.height - 2;
    canvas.svg.Open("g", {{"class", "grip"}, {"stroke", theme::Grip}, {"stroke-width", 1}});
    // Three diagonals, 3, 6 and 9 units from the corner; in a client area of 100 x 80 the first
    // runs from 95,78 to 98,75.
    for (double step = 3; step <= 9; step += 3)
        canvas.svg.Line(right - step, bottom, right, bottom - step, {});
    canvas.svg.Close();
}

} // namespace DG::picture
