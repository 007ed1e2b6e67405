// The picture view: windows drawn from their models.
#include "Canvas.hpp"
#include "Theme.hpp"

#include <DG/Picture.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace DG::picture {

namespace {

// Turns window models into SVG pictures: DrawWindow draws one window, DrawScreen a row of them on
// a desktop, and FramedSize gives only the outer size. Both drawing calls check the options, lay
// out, and only then create the SvgWriter, because its root element needs the total size. The
// drawing takes over LayOut's result, so an alert is drawn from the same layout that sized its
// frame. Coordinates stay in dialog units; the scale enters only the pixel sizes.
double CheckedScale(const Driver::PictureOptions& options) {
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too.
    if (!(options.scale >= Driver::MinScale && options.scale <= Driver::MaxScale))
        throw Driver::PictureError("cannot draw at scale " + Number(options.scale) +
                                   ": the scale (pixels per " + "dialog unit) must be from " +
                                   Number(Driver::MinScale) + " to " + Number(Driver::MaxScale));
    return options.scale;
}

bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsNameChar(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// An id that begins with the prefix must still be a name that "url(#...)" can refer to.
const std::string& CheckedIdPrefix(const Driver::PictureOptions& options) {
    const std::string& prefix = options.idPrefix;
    // An empty prefix passes.
    if (!prefix.empty() && (!IsNameStart(prefix.front()) ||
                            !std::all_of(prefix.begin(), prefix.end(), [](char c) { return IsNameChar(c); })))
        throw Driver::PictureError("cannot draw with the id prefix \"" + prefix +
                                   "\": it must begin with a letter or \"_\" and hold only letters, digits, "
                                   "\"-\", \"_\" and \".\"");
    return prefix;
}

// Beyond what an int holds no rasteriser goes anyway: ToPng refuses the picture.
int Pixels(double units, double scale) {
    // The 1e-9 absorbs rounding noise: 100 * 1.1 comes out just above 110 and would otherwise give
    // 111 pixels. The cap must come before the cast, since converting a double that an int cannot
    // hold is undefined.
    return int(std::min(std::ceil(units * scale - 1e-9), double(std::numeric_limits<int>::max())));
}

// The outer size includes the frame. `alert` is set for alerts alone, and DrawClient chooses its
// branch by it.
struct Laid {
    Driver::Extent outer;
    std::optional<AlertLayout> alert;
};

Laid LayOut(const Driver::WindowModel& window, const TextMetrics& metrics) {
    Laid laid;
    Driver::Extent client{double(window.size.width), double(window.size.height)};
    // An alert takes its size from its laid out content, not from window.size; its height is
    // rounded up to a whole unit, so 93.4 becomes 94.
    if (window.kind == Driver::WindowKind::Alert) {
        laid.alert = LayOutAlert(window.alert, metrics);
        client = {laid.alert->width, std::ceil(laid.alert->height)};
    }
    // The border counts on both sides, the title bar in the height only: a client of 200 by 100
    // under a title bar of 24 gives 202 by 126.
    const double frame = 2 * theme::Border;
    laid.outer = {client.width + frame, client.height + frame + TitleBarHeight(window.frame)};
    return laid;
}

void DrawClient(Canvas& canvas, const Driver::WindowModel& window, const Laid& laid) {
    // Moves the origin to the client area's corner, so that items are drawn in client coordinates.
    // The offset must match the border and title bar that LayOut added.
    canvas.svg.Open("g", {{"class", "client"},
                          {"transform", "translate(" + Number(theme::Border) + "," +
                                            Number(theme::Border + TitleBarHeight(window.frame)) + ")"}});
    if (laid.alert) {
        DrawAlert(canvas, window.alert, *laid.alert);
    } else {
        for (const Driver::ItemModel& item : window.items)
            DrawItem(canvas, item);
        // Comes after the items, so the grip is painted over them.
        if (window.growsHorizontally || window.growsVertically)
            DrawSizeGrip(canvas, window.size);
    }
    canvas.svg.Close();
}

// The window with its frame, its top left corner at (x, y).
void DrawWindowAt(SvgWriter& svg, const TextMetrics& metrics, const Driver::WindowModel& window,
                  const Laid& laid, const std::string& idPrefix, double x, double y) {
    Canvas canvas{svg, metrics, idPrefix, window.front, 0};
    Attributes attributes{
        {"class", std::string("window ") + Driver::KindName(window.kind)},
        {"data-window", std::string(Driver::KindName(window.kind)) + " " + std::to_string(window.id)}};
    if (x != 0 || y != 0)
        attributes.emplace_back("transform", "translate(" + Number(x) + "," + Number(y) + ")");
    // A hidden window keeps its place and is drawn faded. The opacity sits on the group, so frame
    // and content fade as one.
    if (!window.visible)
        attributes.emplace_back("opacity", theme::FadedOpacity);
    svg.Open("g", attributes);
    DrawFrame(canvas, window, laid.outer);
    DrawClient(canvas, window, laid);
    svg.Close();
}

void DrawDesktop(SvgWriter& svg, double width, double height, bool empty) {
    svg.Rect(0, 0, width, height, {{"fill", theme::Desktop}});
    if (empty)
        svg.Text(width / 2, height / 2 + 4, "no window open", Driver::Font{}, theme::DesktopText, "middle");
}

void DrawShadow(SvgWriter& svg, double x, double y, Driver::Extent outer) {
    // SVG paints in document order, so this must be written before the window that casts it.
    svg.Rect(x + 2, y + 3, outer.width, outer.height, {{"fill", "#000000"}, {"opacity", 0.28}});
}

} // namespace

} // namespace DG::picture

namespace DG::Driver {

using picture::Laid;
using picture::Number;
using picture::SvgWriter;
using picture::TextMetrics;

// Builds a TextMetrics for every kind of window, so it throws PictureError without the fonts even
// where no text is measured.
Extent FramedSize(const WindowModel& window) {
    return picture::LayOut(window, TextMetrics()).outer;
}

Picture DrawWindow(const WindowModel& window, const PictureOptions& options) {
    const double scale = picture::CheckedScale(options);
    const std::string& idPrefix = picture::CheckedIdPrefix(options);
    const TextMetrics metrics;
    const Laid laid = picture::LayOut(window, metrics);
    Picture picture;
    picture.width = picture::Pixels(laid.outer.width, scale);
    picture.height = picture::Pixels(laid.outer.height, scale);
    // The root element gets the exact size, the Picture the rounded one: 201 units at scale 1.5
    // are 301.5 here and 302 in picture.width.
    SvgWriter svg(laid.outer.width * scale, laid.outer.height * scale, laid.outer.width, laid.outer.height);
    picture::DrawWindowAt(svg, metrics, window, laid, idPrefix, 0, 0);
    picture.svg = svg.Finish();
    return picture;
}

Picture DrawScreen(const std::vector<WindowModel>& windows, const PictureOptions& options) {
    namespace theme = picture::theme;
    const double scale = picture::CheckedScale(options);
    const std::string& idPrefix = picture::CheckedIdPrefix(options);
    const TextMetrics metrics;
    std::vector<Laid> laid;
    double width = theme::ScreenMargin;
    double height = 0;
    // Lays out every window before anything is written; the second loop relies on laid[i]
    // belonging to windows[i].
    for (const WindowModel& window : windows) {
        laid.push_back(picture::LayOut(window, metrics));
        width += laid.back().outer.width + theme::ScreenGap;
        height = std::max<double>(height, laid.back().outer.height);
    }
    if (windows.empty()) {
        width = 240;
        height = 80;
    } else {
        // Swaps the gap after the last window for the right margin. Windows 202 and 102 wide give
        // 16 + 222 + 122 - 4 = 356, which is 16 + 202 + 20 + 102 + 16.
        width += theme::ScreenMargin - theme::ScreenGap;
        height += 2 * theme::ScreenMargin;
    }
    Picture picture;
    picture.width = picture::Pixels(width, scale);
    picture.height = picture::Pixels(height, scale);
    SvgWriter svg(width * scale, height * scale, width, height);
    picture::DrawDesktop(svg, width, height, windows.empty());
    double x = theme::ScreenMargin;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        picture::DrawShadow(svg, x, theme::ScreenMargin, laid[i].outer);
        // All windows share one document, so each gets its own id prefix: with "a-" the first uses
        // "a-w1-", the second "a-w2-".
        picture::DrawWindowAt(svg, metrics, windows[i], laid[i], idPrefix + "w" + std::to_string(i + 1) + "-",
                              x, theme::ScreenMargin);
        x += laid[i].outer.width + theme::ScreenGap;
    }
    picture.svg = svg.Finish();
    return picture;
}

} // namespace DG::Driver
