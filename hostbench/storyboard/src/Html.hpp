// The pieces of the storyboard's page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Storyboard {

// Text for HTML content and attribute values, escaped by GLib (& < > " and ').
std::string HtmlEscaped(std::string_view text);

// Base64 (RFC 4648, by GLib), for pictures embedded as data: URLs.
std::string Base64(const std::vector<std::uint8_t>& bytes);

} // namespace Storyboard
