// How the bench writes a text in quotes, wherever a person or a program reads it: the transcript, a script
// (the script language reads the same spelling), error messages about projects and modules, the validator's
// reports, the page. One spelling everywhere, so that a name reads the same in all of them and what one of
// them wrote can be read back exactly.
//
//   "Wände"          as it is: UTF-8 and every printable character
//   "A \"B\" C:\\D"  a quote and a backslash escaped
//   "1\r\n2\t3"      a carriage return, a line break and a tab by their usual letters
//   "\x01 \x7F"      any other control character, and DEL, by two hex digits (read in either case)
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Bench {

// `text` in double quotes, escaped as above.
inline std::string Quoted(std::string_view text) {
    constexpr char hex[] = "0123456789ABCDEF";
    std::string quoted = "\"";
    quoted.reserve(text.size() + 2);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            if (byte < 0x20 || byte == 0x7F)
                quoted.append("\\x").append(1, hex[byte >> 4]).append(1, hex[byte & 0xF]);
            else
                quoted += c;
        }
    }
    return quoted + '"';
}

struct Escape {
    char character;     // what the escape stands for
    std::size_t length; // of its spelling after the backslash: 1 for "n", 3 for "x1F"
};

// The escape spelled from text[at] on, just after its backslash; nothing for one that Quoted never writes.
inline std::optional<Escape> ReadEscape(std::string_view text, std::size_t at) {
    if (at >= text.size())
        return std::nullopt;
    switch (text[at]) {
    case '"':
        return Escape{'"', 1};
    case '\\':
        return Escape{'\\', 1};
    case 'n':
        return Escape{'\n', 1};
    case 'r':
        return Escape{'\r', 1};
    case 't':
        return Escape{'\t', 1};
    case 'x':
        break;
    default:
        return std::nullopt;
    }
    const auto digit = [&](std::size_t place) -> int {
        const char c = place < text.size() ? text[place] : '\0';
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    const int high = digit(at + 1);
    const int low = digit(at + 2);
    const int value = high * 16 + low;
    if (high < 0 || low < 0 || (value >= 0x20 && value != 0x7F))
        return std::nullopt;
    return Escape{static_cast<char>(value), 3};
}

struct UnquotedText {
    std::string text;
    std::size_t end; // the place just after the closing quote
};

// The quoted text that opens at text[at], as Quoted wrote it; nothing when there is no opening quote, the
// closing one is missing or an escape is not one of Quoted's.
inline std::optional<UnquotedText> Unquoted(std::string_view text, std::size_t at = 0) {
    if (at >= text.size() || text[at] != '"')
        return std::nullopt;
    std::string plain;
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"')
            return UnquotedText{std::move(plain), i + 1};
        if (c != '\\') {
            plain += c;
            continue;
        }
        const std::optional<Escape> escape = ReadEscape(text, i + 1);
        if (!escape)
            return std::nullopt;
        plain += escape->character;
        i += escape->length;
    }
    return std::nullopt;
}

} // namespace Bench
