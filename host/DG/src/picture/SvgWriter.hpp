// Writes SVG text that reads well in a diff: one element a line, indented by nesting, numbers short.
#pragma once

#include <DG/WindowModel.hpp>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace DG::picture {

// "12", "12.5", "0.33": at most two decimals, no trailing zeros.
std::string Number(double value);

// Text for an attribute value or a text node: as a picture shows it (ShownText.hpp), then escaped by GLib
// (& < > " and ').
std::string Escaped(std::string_view text);

struct Attribute {
    std::string_view name;
    std::string value;
    Attribute(std::string_view name, std::string value) : name(name), value(std::move(value)) {}
    Attribute(std::string_view name, const char* value) : name(name), value(value) {}
    Attribute(std::string_view name, double value) : name(name), value(Number(value)) {}
    Attribute(std::string_view name, int value) : name(name), value(std::to_string(value)) {}
};

using Attributes = std::vector<Attribute>;

class SvgWriter {
public:
    // Writes the document's root element; `width` and `height` in pixels, the view box in dialog units.
    SvgWriter(double width, double height, double unitsWide, double unitsHigh);

    // An element with children; Close ends the innermost one.
    void Open(std::string_view element, const Attributes& attributes = {});
    void Close();
    // An element without children.
    void Empty(std::string_view element, const Attributes& attributes);

    void Rect(double x, double y, double width, double height, const Attributes& style);
    void Line(double x1, double y1, double x2, double y2, const Attributes& style);
    // A line of text with its baseline at y; `anchor` is "start", "middle" or "end".
    void Text(double x, double y, std::string_view text, const Driver::Font& font, std::string_view fill,
              std::string_view anchor = "start");
    // A clip path of one rectangle, to be named by "url(#id)".
    void ClipRect(const std::string& id, double x, double y, double width, double height);

    // Closes what is open and gives the document.
    std::string Finish();

private:
    void Indent();
    enum class Ending { Open, Empty, Text };
    void Write(std::string_view element, const Attributes& attributes, Ending ending,
               std::string_view text = {});

    std::string out;
    std::vector<std::string> open;
};

} // namespace DG::picture
