// A text the user gave, as an error message shows it: a name or a word may be a megabyte long, and the
// message stays one readable line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Bench {

// `text` as it is up to 60 bytes, a longer one cut there (never inside a UTF-8 sequence) with its length:
// "xxxx… (1000000 bytes)".
inline std::string Abbreviated(std::string_view text) {
    constexpr std::size_t shown = 60;
    if (text.size() <= shown)
        return std::string(text);
    std::size_t cut = shown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut)) + "… (" + std::to_string(text.size()) + " bytes)";
}

} // namespace Bench
