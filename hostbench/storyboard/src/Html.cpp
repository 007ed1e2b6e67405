/*
 * Wraps two GLib text functions so that their results come back as std::string.
 */
#include "Html.hpp"

#include <glib.h>

#include <memory>

namespace Storyboard {

namespace {

struct GFree {
    void operator()(gchar* text) const { g_free(text); }
};

// Takes ownership of a GLib string and frees it after the copy; null becomes an empty string.
std::string Taken(gchar* text) {
    const std::unique_ptr<gchar, GFree> owned(text);
    return owned ? std::string(owned.get()) : std::string();
}

} // namespace

std::string HtmlEscaped(std::string_view text) {
    return Taken(g_markup_escape_text(text.data(), gssize(text.size())));
}

std::string Base64(const std::vector<std::uint8_t>& bytes) {
    return Taken(g_base64_encode(bytes.data(), bytes.size()));
}

} // namespace Storyboard
