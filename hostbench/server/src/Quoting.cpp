/*
 * Walks a text one UTF-8 sequence at a time and writes what cannot stand in an answer as a visible
 * escape. Printable() and Quoted() share that walk and differ only in their treatment of double
 * quotes. JsonText() serialises a finished value.
 */
#include "Quoting.hpp"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace Server {

namespace {

// How many bytes the UTF-8 sequence at `text[at]` has, or 0 when it is none (a stray or cut-off byte, an
// overlong form, a surrogate, beyond U+10FFFF).
std::size_t SequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    // 0xC0 and 0xC1 could only start overlong forms, so two-byte leads begin at 0xC2. For "ä", C3
    // A4, the lead gives 2.
    const std::size_t length = lead < 0x80   ? 1
                               : lead < 0xC2 ? 0
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                               : lead < 0xF5 ? 4
                                             : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
    // byte(1) is read only after a lead of three or four bytes, whose sequence is complete by now.
    // E0 80 80 is overlong, as 0x80 < 0xA0.
    const bool overlong = (lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xF0 && byte(1) < 0x90);
    const bool outOfRange = (lead == 0xED && byte(1) >= 0xA0) || (lead == 0xF4 && byte(1) >= 0x90);
    return overlong || outOfRange ? 0 : length;
}

void AppendEscape(std::string& out, unsigned char byte) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(byte));
    out += escape;
}

std::string Escaped(std::string_view text, bool quotes) {
    std::string out;
    out.reserve(text.size() + 2);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = SequenceLength(text, at);
        const auto byte = static_cast<unsigned char>(text[at]);
        if (length == 0 || byte < 0x20 || byte == 0x7F) {
            // Only one byte is skipped, so the next is tried as a new start: C3 28 becomes \xC3(.
            AppendEscape(out, byte);
            ++at;
            continue;
        }
        // Doubled, so that a backslash in the text cannot be taken for the start of an escape.
        if (byte == '\\' || (quotes && byte == '"'))
            out += '\\';
        out.append(text.substr(at, length));
        at += length;
    }
    return out;
}

} // namespace

std::string Printable(std::string_view text) {
    return Escaped(text, false);
}

std::string Quoted(std::string_view text) {
    return "\"" + Escaped(text, true) + "\"";
}

std::string JsonText(const nlohmann::json& value) {
    // Compact, on one line, with non-ASCII characters left as they are.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace Server
