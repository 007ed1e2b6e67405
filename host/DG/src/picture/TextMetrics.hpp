// How wide a text is in a font, and where a long text breaks into lines: measured by Pango, the library that
// also lays out the text when the picture is rasterised, so that measuring and drawing agree.
#pragma once

#include <DG/WindowModel.hpp>

#include <string>
#include <vector>

typedef struct _PangoContext PangoContext;
typedef struct _PangoFontMap PangoFontMap;

namespace DG::picture {

class TextMetrics {
public:
    // Throws Driver::PictureError when the fonts are not installed.
    TextMetrics();
    ~TextMetrics();
    TextMetrics(const TextMetrics&) = delete;
    TextMetrics& operator=(const TextMetrics&) = delete;

    // Both take the text as the picture shows it (ShownText.hpp), and Wrap gives the lines of that.
    // In dialog units, for a font whose size is in dialog units.
    double Width(const std::string& text, const Driver::Font& font) const;
    // The text broken at word boundaries (inside a word only when the word alone is too wide) into lines no
    // wider than `width`; a line break in the text always breaks. No line for an empty text.
    std::vector<std::string> Wrap(const std::string& text, const Driver::Font& font, double width) const;

private:
    PangoFontMap* fontMap;
    PangoContext* context;
};

} // namespace DG::picture
