#include "ShownText.hpp"

#include <glib.h>

#include <cstdio>

namespace DG::picture {

namespace {

bool XmlHolds(gunichar c) {
    return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF);
}

std::string Escape(const char* format, unsigned value) {
    char escape[8];
    std::snprintf(escape, sizeof escape, format, value);
    return escape;
}

} // namespace

std::string Shown(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at < end) {
        // A NUL byte, a sequence cut short and one that is no character (a surrogate, an overlong form)
        // all come back negative: each of their bytes is shown on its own.
        const gunichar c = g_utf8_get_char_validated(at, gssize(end - at));
        if (c == gunichar(-1) || c == gunichar(-2)) {
            shown += Escape("\\x%02X", static_cast<unsigned char>(*at));
            ++at;
            continue;
        }
        const char* const next = g_utf8_next_char(at);
        if (XmlHolds(c))
            shown.append(at, next);
        else
            shown += Escape(c < 0x100 ? "\\x%02X" : "\\u%04X", c);
        at = next;
    }
    return shown;
}

} // namespace DG::picture
