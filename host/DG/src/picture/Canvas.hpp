// What the drawing of one window writes to and measures with.
#pragma once

#include "SvgWriter.hpp"
#include "TextMetrics.hpp"

#include <DG/Picture.hpp>
#include <DG/WindowModel.hpp>

#include <string>

namespace DG::picture {

struct Canvas {
    SvgWriter& svg;
    const TextMetrics& metrics;
    std::string idPrefix; // makes the ids of clip paths unique among several windows, in a picture or a page
    bool active = true;   // the window is the front one: a coloured title bar, the selection in colour
    int clips = 0;

    // A clip path of the rectangle, written now; returns what a clip-path attribute names it by.
    std::string Clip(double x, double y, double width, double height);
};

// A place in the picture, in dialog units.
struct Box {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

inline Box BoxOf(const Driver::Rect& rect) {
    return {double(rect.x), double(rect.y), double(rect.width), double(rect.height)};
}

// The alert's client area as the toolkit lays it out.
struct AlertLayout {
    double width = 0;
    double height = 0;
    std::vector<std::string> mainLines;
    std::vector<std::string> detailLines;
    double mainTop = 0;
    double detailTop = 0;
    std::vector<Box> buttons; // one per AlertModel button, in its order
};

AlertLayout LayOutAlert(const Driver::AlertModel& alert, const TextMetrics& metrics);

// The title bar's height and the frame's border for the window's frame kind.
double TitleBarHeight(Driver::FrameKind frame);

// Each draws in the coordinates of the window's client area, except DrawFrame, which draws the whole
// window `outer` wide and high at the origin.
void DrawFrame(Canvas& canvas, const Driver::WindowModel& window, Driver::Extent outer);
void DrawSizeGrip(Canvas& canvas, Driver::Size client);
void DrawItem(Canvas& canvas, const Driver::ItemModel& item);
void DrawList(Canvas& canvas, const Driver::ItemModel& item);
void DrawAlert(Canvas& canvas, const Driver::AlertModel& alert, const AlertLayout& layout);
// A push button; `isDefault` gives it the default button's ring.
void DrawButton(Canvas& canvas, const Box& box, const std::string& label, const Driver::Font& font,
                bool enabled, bool isDefault);

} // namespace DG::picture
