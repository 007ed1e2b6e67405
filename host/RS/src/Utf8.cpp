/*
 * Checks UTF-8 text and converts it to UTF-16. Both public functions walk the text with DecodeOne,
 * advancing by the length it returns and giving up at the first 0, so they accept exactly the same
 * texts. An empty text is valid and converts to an empty string.
 */
#include "Utf8.hpp"

#include <RS/ResourceRecords.hpp>

#include <cstdint>

namespace RS {

namespace {

// Decodes the code point at text[at]; returns its length in bytes, or 0 when the bytes there are not a
// well-formed UTF-8 sequence (overlong forms, surrogates and values above U+10FFFF included).
std::size_t DecodeOne(std::string_view text, std::size_t at, char32_t& codePoint) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, codePoint = lead & 0x07;
    } else {
        return 0;
    }
    // Callers keep `at` below the size, so the subtraction cannot wrap. A sequence cut off by the
    // end of the text is refused here, before its bytes are read.
    if (text.size() - at < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        // Each continuation byte adds six bits: C3 A9 starts as 0x03 and becomes 0xE9.
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    // The minimum catches overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must
    // reach.
    if (codePoint < minimum || codePoint > 0x10FFFF || surrogate) {
        return 0;
    }
    return length;
}

} // namespace

bool IsValidUtf8(std::string_view text) {
    char32_t codePoint = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = DecodeOne(text, at, codePoint);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

std::optional<std::u16string> Utf8ToUtf16(std::string_view text) {
    std::u16string result;
    // Enough for any input: one to three bytes give one unit, four bytes give two.
    result.reserve(text.size());
    char32_t codePoint = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = DecodeOne(text, at, codePoint);
        if (length == 0) {
            return std::nullopt;
        }
        at += length;
        if (codePoint < 0x10000) {
            result.push_back(static_cast<char16_t>(codePoint));
        } else {
            // A surrogate pair: U+1F600 has offset 0xF600, which gives 0xD83D and 0xDE00.
            const char32_t offset = codePoint - 0x10000;
            result.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
            result.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
        }
    }
    return result;
}

} // namespace RS
