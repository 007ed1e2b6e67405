/*
 * Builds an SVG document in one growing string. Start tags and childless elements all go through
 * Write, which indents by the stack of open element names; Open pushes a name and Close pops it
 * for the end tag. The constructor leaves the root open, so whatever is written next lands inside
 * it. Finish closes what remains and moves the string out, so it must be the last call.
 */
#include "SvgWriter.hpp"

#include "ShownText.hpp"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace DG::picture {

std::string Number(double value) {
    const double rounded = std::round(value * 100.0) / 100.0;
    char text[32];
    // A value such as -0.001 rounds to negative zero, which would print as "-0.00"; it compares
    // equal to 0.0 and is replaced.
    std::snprintf(text, sizeof text, "%.2f", rounded == 0.0 ? 0.0 : rounded);
    std::string number(text);
    // The decimal point stops the stripping, so zeros of the whole part survive: "100.00" becomes
    // "100." and then "100".
    number.erase(number.find_last_not_of('0') + 1);
    if (number.back() == '.')
        number.pop_back();
    return number;
}

std::string Escaped(std::string_view text) {
    // Shown must run first: GLib's escaping expects valid UTF-8.
    const std::string shown = Shown(text);
    const std::unique_ptr<gchar, decltype(&g_free)> escaped(
        g_markup_escape_text(shown.data(), gssize(shown.size())), &g_free);
    return escaped ? std::string(escaped.get()) : std::string();
}

SvgWriter::SvgWriter(double width, double height, double unitsWide, double unitsHigh) {
    out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The view box maps dialog units to pixels, so later coordinates need no scaling. Elements
    // inherit the font family set here.
    Open("svg", {{"xmlns", "http://www.w3.org/2000/svg"},
                 {"width", width},
                 {"height", height},
                 {"viewBox", "0 0 " + Number(unitsWide) + " " + Number(unitsHigh)},
                 {"font-family", "DejaVu Sans"}});
}

void SvgWriter::Indent() {
    out.append(open.size() * 2, ' ');
}

void SvgWriter::Write(std::string_view element, const Attributes& attributes, Ending ending,
                      std::string_view text) {
    Indent();
    out += '<';
    out += element;
    for (const Attribute& attribute : attributes) {
        out += ' ';
        out += attribute.name;
        out += "=\"";
        out += Escaped(attribute.value);
        out += '"';
    }
    switch (ending) {
    case Ending::Open:
        out += ">\n";
        break;
    case Ending::Empty:
        out += "/>\n";
        break;
    case Ending::Text:
        // No line break or indent may surround the text: with xml:space="preserve" it would count
        // as content.
        out += ">" + Escaped(text) + "</" + std::string(element) + ">\n";
        break;
    }
}

void SvgWriter::Open(std::string_view element, const Attributes& attributes) {
    Write(element, attributes, Ending::Open);
    // Pushed after the start tag is written, and popped in Close before the end tag, so both are
    // indented alike.
    open.emplace_back(element);
}

void SvgWriter::Close() {
    if (open.empty())
        return;
    const std::string element = std::move(open.back());
    open.pop_back();
    Indent();
    out += "</" + element + ">\n";
}

void SvgWriter::Empty(std::string_view element, const Attributes& attributes) {
    Write(element, attributes, Ending::Empty);
}

void SvgWriter::Rect(double x, double y, double width, double height, const Attributes& style) {
    // A negative size is an error in SVG, while zero draws nothing. `style` must not repeat these
    // names, as XML forbids duplicate attributes.
    Attributes attributes{
        {"x", x}, {"y", y}, {"width", std::max(width, 0.0)}, {"height", std::max(height, 0.0)}};
    attributes.insert(attributes.end(), style.begin(), style.end());
    Write("rect", attributes, Ending::Empty);
}

void SvgWriter::Line(double x1, double y1, double x2, double y2, const Attributes& style) {
    Attributes attributes{{"x1", x1}, {"y1", y1}, {"x2", x2}, {"y2", y2}};
    attributes.insert(attributes.end(), style.begin(), style.end());
    Write("line", attributes, Ending::Empty);
}

void SvgWriter::Text(double x, double y, std::string_view text, const Driver::Font& font,
                     std::string_view fill, std::string_view anchor) {
    Attributes attributes{{"x", x}, {"y", y}, {"font-size", int(font.size)}};
    if (font.family != "DejaVu Sans")
        attributes.emplace_back("font-family", font.family);
    if (font.bold)
        attributes.emplace_back("font-weight", "bold");
    attributes.emplace_back("fill", std::string(fill));
    if (anchor != "start")
        attributes.emplace_back("text-anchor", std::string(anchor));
    // Without this, runs of spaces collapse and the text comes out narrower than TextMetrics
    // measured it.
    attributes.emplace_back("xml:space", "preserve");
    Write("text", attributes, Ending::Text, text);
}

void SvgWriter::ClipRect(const std::string& id, double x, double y, double width, double height) {
    Open("clipPath", {{"id", id}});
    // Only the shape matters for clipping, hence no style. A zero width or height clips everything
    // away.
    Rect(x, y, width, height, {});
    Close();
}

std::string SvgWriter::Finish() {
    while (!open.empty())
        Close();
    return std::move(out);
}

} // namespace DG::picture
