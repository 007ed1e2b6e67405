/*
 * Converts a 128-bit identifier between four 32-bit words and its 36-character hexadecimal text
 * with dashes, and hashes it. Parsing and printing share one layout, so printed text parses back
 * to the same words; parsing takes either letter case, printing gives upper case.
 */
#include <GSRoot/Guid.hpp>

namespace GS {

namespace {

constexpr int TextLength = 36;

// Four dashes leave 32 digits, eight for each word.
bool IsDashPosition(int position) noexcept {
    return position == 8 || position == 13 || position == 18 || position == 23;
}

int HexValue(char digit) noexcept {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    return -1;
}

} // namespace

Guid::Guid(const char* text) noexcept {
    Parse(text, this);
}

bool Guid::Parse(const char* text, Guid* out) noexcept {
    if (text == nullptr || out == nullptr) {
        return false;
    }
    // Digits gather here first, so a text rejected halfway leaves *out untouched.
    UInt32 parsed[4] = {0, 0, 0, 0};
    int digitCount = 0;
    for (int position = 0; position < TextLength; ++position) {
        const char character = text[position];
        if (IsDashPosition(position)) {
            if (character != '-') {
                return false;
            }
            continue;
        }
        const int value = HexValue(character); // also stops at the NUL of a short text
        if (value < 0) {
            return false;
        }
        // The first digit ends up highest: digits 0 to 7 fill word 0, digit 8 starts word 1.
        UInt32& word = parsed[digitCount / 8];
        word = (word << 4) | static_cast<UInt32>(value);
        ++digitCount;
    }
    if (text[TextLength] != '\0') {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        out->words[i] = parsed[i];
    }
    return true;
}

std::string Guid::ToString() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(TextLength);
    int digitCount = 0;
    for (int position = 0; position < TextLength; ++position) {
        if (IsDashPosition(position)) {
            text.push_back('-');
            continue;
        }
        // Digit 0 of a word shifts by 28, digit 7 by 0.
        const int shift = 28 - 4 * (digitCount % 8);
        text.push_back(digits[(words[digitCount / 8] >> shift) & 0xF]);
        ++digitCount;
    }
    return text;
}

// The multiplication wraps modulo 2^64 and keeps swapped halves from simply cancelling in the XOR.
UInt64 Guid::GetHashCode() const noexcept {
    return ((static_cast<UInt64>(words[0]) << 32) | words[1]) ^
           (((static_cast<UInt64>(words[2]) << 32) | words[3]) * 0x9E3779B97F4A7C15ull);
}

} // namespace GS
