/*
 * Measures and breaks text with Pango, on a font map and a context that each TextMetrics owns for
 * its lifetime. The constructor first turns hinting off, then makes sure that the two fonts it
 * checks are not substituted. Width and Wrap convert the text with Shown, build a fresh layout on
 * the shared context and read the result from it, turning Pango units into dialog units or byte
 * ranges into strings.
 */
#include "TextMetrics.hpp"

#include "ShownText.hpp"

#include <DG/Picture.hpp>

#include <pango/pangocairo.h>

#include <memory>

namespace DG::picture {

namespace {

struct GObjectRelease {
    void operator()(gpointer object) const { g_object_unref(object); }
};
// A font description is not a GObject, so it needs its own free function.
struct FontDescriptionRelease {
    void operator()(PangoFontDescription* description) const { pango_font_description_free(description); }
};
using Layout = std::unique_ptr<PangoLayout, GObjectRelease>;
using FontDescription = std::unique_ptr<PangoFontDescription, FontDescriptionRelease>;

FontDescription DescriptionOf(const Driver::Font& font) {
    FontDescription description(pango_font_description_new());
    pango_font_description_set_family(description.get(), font.family.c_str());
    pango_font_description_set_weight(description.get(), font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // An absolute size is in device units, with no conversion from points by resolution, so one
    // device unit stands for one dialog unit: size 11 becomes 11 * 1024 = 11264 Pango units.
    pango_font_description_set_absolute_size(description.get(), double(font.size) * PANGO_SCALE);
    return description;
}

// The text is measured as the picture shows it.
Layout LayoutOf(PangoContext* context, const std::string& text, const Driver::Font& font) {
    Layout layout(pango_layout_new(context));
    const FontDescription description = DescriptionOf(font);
    pango_layout_set_font_description(layout.get(), description.get());
    // Set as plain text, not markup, so "&" and "<" are measured as themselves. The layout copies
    // both text and description, so neither has to outlive this function.
    pango_layout_set_text(layout.get(), text.data(), int(text.size()));
    return layout;
}

// Metrics that do not snap to a pixel grid scale with the picture: measured once in dialog units, they
// hold at every scale.
void UseUnhintedMetrics(PangoContext* context) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    // Otherwise Pango rounds glyph positions to whole device units, which are whole dialog units
    // here, and widths would not scale.
    pango_context_set_round_glyph_positions(context, FALSE);
}

// The family that fontconfig really uses for `family`: another one when it is not installed.
std::string InstalledFamily(PangoFontMap* fontMap, PangoContext* context, const Driver::Font& font) {
    // Pango loads the closest match instead of failing on a missing family, so only the loaded
    // font's name reveals a substitution.
    const FontDescription wanted = DescriptionOf(font);
    std::unique_ptr<PangoFont, GObjectRelease> loaded(
        pango_font_map_load_font(fontMap, context, wanted.get()));
    if (!loaded)
        return {};
    const FontDescription found(pango_font_describe(loaded.get()));
    const char* family = pango_font_description_get_family(found.get());
    return family != nullptr ? family : "";
}

void RequireFont(PangoFontMap* fontMap, PangoContext* context, const Driver::Font& font) {
    if (InstalledFamily(fontMap, context, font) != font.family)
        throw Driver::PictureError("pictures need the font \"" + font.family + "\" (" +
                                   (font.bold ? "bold" : "regular") +
                                   "), which is not installed: install the Debian package fonts-dejavu-core");
}

// Strips the space at which Pango broke a line. A line of nothing but spaces becomes empty, yet
// Wrap still returns it.
std::string WithoutTrailingBreaks(std::string line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

} // namespace

TextMetrics::TextMetrics()
    : fontMap(pango_cairo_font_map_new()), context(pango_font_map_create_context(fontMap)) {
    // The destructor does not run when a constructor throws, so both references are released here.
    try {
        UseUnhintedMetrics(context);
        RequireFont(fontMap, context, Driver::Font{});
        RequireFont(fontMap, context, Driver::Font{"DejaVu Sans", 11, true});
    } catch (...) {
        g_object_unref(context);
        g_object_unref(fontMap);
        throw;
    }
}

TextMetrics::~TextMetrics() {
    g_object_unref(context);
    g_object_unref(fontMap);
}

double TextMetrics::Width(const std::string& text, const Driver::Font& font) const {
    const Layout layout = LayoutOf(context, Shown(text), font);
    PangoRectangle logical{};
    // The logical extents count spaces and glyph advances, which the ink extents would leave out.
    // For a text with line breaks this is the widest line.
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    return double(logical.width) / PANGO_SCALE;
}

std::vector<std::string> TextMetrics::Wrap(const std::string& text, const Driver::Font& font,
                                           double width) const {
    std::vector<std::string> lines;
    const std::string shown = Shown(text);
    // Pango gives even an empty text one line, so it is handled before a layout exists.
    if (shown.empty())
        return lines;
    const Layout layout = LayoutOf(context, shown, font);
    pango_layout_set_width(layout.get(), int(width * PANGO_SCALE));
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    for (GSList* line = pango_layout_get_lines_readonly(layout.get()); line != nullptr; line = line->next) {
        const auto* layoutLine = static_cast<const PangoLayoutLine*>(line->data);
        // Pango's start and length are byte offsets into the text the layout was given, so the cut
        // must come from `shown`, not `text`. Paragraph breaks lie outside the lines: "a\n\nb"
        // gives "a", "" and "b".
        lines.push_back(WithoutTrailingBreaks(
            shown.substr(std::size_t(layoutLine->start_index), std::size_t(layoutLine->length))));
    }
    return lines;
}

} // namespace DG::picture
