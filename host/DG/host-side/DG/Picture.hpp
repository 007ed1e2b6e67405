// The picture view of a window: the window model (<DG/WindowModel.hpp>) drawn as the host's toolkit draws
// it on screen, as SVG text and as PNG.
//
// Host side only; a module never includes this header. Link the DGPicture library.
//
// Drawing: a window is its frame (a palette's slim title bar, a modal dialog's or an alert's title bar with
// the title and a close box; greyed when the window is not the front one), then its client area with its
// items: push buttons with their labels, static texts, edit fields with their text (a focused one with a
// focus ring and the caret), list boxes with their header, rows, the selected row highlighted and a scroll
// bar when the rows overflow, disabled items greyed. An alert shows its type's icon, its main text in bold,
// its detail text and its buttons, laid out by the toolkit, long texts wrapped. A hidden palette and a modal
// dialog that is not running are drawn faded. Texts are drawn in the item's font, "DejaVu Sans".
//
// Units: the SVG's coordinates are dialog units; one dialog unit is `scale` pixels in the PNG and in the
// SVG's width and height. The SVG text is the same for the same model and scale on every run, so it can be
// compared with a reviewed copy; each item is a group with a data-item attribute (its number). The ids of
// two pictures are the same unless PictureOptions::idPrefix tells them apart.
//
// Threads: any thread; the functions share no state with each other or with the toolkit.
//
// Failures: throw PictureError with a message that says what went wrong and what to do (a scale out of
// range, an id prefix that is no name, the font not installed, a file that cannot be written);
// std::bad_alloc when memory runs out.
#pragma once

#include <DG/WindowModel.hpp>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace DG::Driver {

struct PictureError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// PictureOptions{2.0}, PictureOptions{1.5, "w2-"}. (A constructor rather than an aggregate, so that giving
// the scale alone is no missing initializer.)
struct PictureOptions {
    PictureOptions(double scale = 1.0, std::string idPrefix = {})
        : scale(scale), idPrefix(std::move(idPrefix)) {}

    // Pixels per dialog unit, from MinScale to MaxScale.
    double scale;
    // Put before every id the SVG defines (its clip paths) and every reference to one, so that several
    // pictures can stand in one document: empty, or a letter or "_" followed by letters, digits, "-", "_"
    // and ".".
    std::string idPrefix;
};

constexpr double MinScale = 0.25;
constexpr double MaxScale = 8.0;

// A window's outer size in dialog units. Not a Size: the largest client area the toolkit lays out, or an
// alert whose texts run long, with the frame around it need not fit 16 bits.
struct Extent {
    double width = 0;
    double height = 0;
    bool operator==(const Extent&) const = default;
};

struct Picture {
    std::string svg; // a whole SVG document, UTF-8
    int width = 0;   // in pixels: the drawing's size in dialog units times the scale, rounded up
    int height = 0;
};

// The window's outer size in dialog units: its client area (WindowModel::size) with frame and title bar.
// An alert's client area is laid out by the toolkit from its texts and buttons.
Extent FramedSize(const WindowModel& window);

// One window.
Picture DrawWindow(const WindowModel& window, const PictureOptions& options = {});
// Several windows side by side on the desktop, in the order given (back to front reads left to right), as
// a storyboard shows the screen; an empty list gives a desktop that says "no window open".
Picture DrawScreen(const std::vector<WindowModel>& windows, const PictureOptions& options = {});

// The picture rasterised: a PNG file's bytes, `width` by `height` pixels.
std::vector<std::uint8_t> ToPng(const Picture& picture);

// Writes the picture as SVG text or as PNG, by the file's extension (".svg" or ".png", in any case).
void WritePicture(const Picture& picture, const std::filesystem::path& file);

} // namespace DG::Driver
