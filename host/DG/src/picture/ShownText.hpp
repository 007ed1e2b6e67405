// How a picture shows a text that XML cannot hold. An SVG is XML 1.0, which has no place for the control
// characters other than tab, line feed and carriage return, for U+FFFE and U+FFFF, nor for bytes that are
// not UTF-8; yet a window may show any text. The picture shows each of them as a visible escape, so that
// every window can be drawn: "\x01" for a control character or a byte that is not UTF-8, "\uFFFE" and
// "\uFFFF" for those two. Everything else is shown as it is.
#pragma once

#include <string>
#include <string_view>

namespace DG::picture {

// `text` with the escapes above; a text that needs none comes back unchanged, and so does a shown text.
std::string Shown(std::string_view text);

} // namespace DG::picture
