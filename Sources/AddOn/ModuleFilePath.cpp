#include "ModuleFilePath.hpp"

#include <RS/RS.hpp>

namespace {

constexpr char32_t ReplacementCharacter = 0xFFFD;

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Writes one code point; returns the bytes written.
int PutUtf8(char32_t codePoint, char* out) {
    if (codePoint < 0x80) {
        out[0] = static_cast<char>(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        out[0] = static_cast<char>(0xC0 | (codePoint >> 6));
        out[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (codePoint >> 12));
        out[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (codePoint >> 18));
    out[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 4;
}

} // namespace

void ModuleFilePath::Take(GSInstance instance) {
    if (RSGetModuleFilePath(instance, utf16, Capacity) < 0)
        utf16[0] = u'\0';
    EncodeUtf8();
}

// Three bytes per code unit always suffice: a surrogate pair, two units, takes four.
void ModuleFilePath::EncodeUtf8() {
    char* out = utf8;
    for (const char16_t* unit = utf16; *unit != u'\0'; ++unit) {
        char32_t codePoint = *unit;
        if (IsHighSurrogate(unit[0]) && IsLowSurrogate(unit[1])) {
            codePoint = 0x10000 + ((static_cast<char32_t>(unit[0]) - 0xD800) << 10) + (unit[1] - 0xDC00);
            ++unit;
        } else if (IsHighSurrogate(*unit) || IsLowSurrogate(*unit)) {
            codePoint = ReplacementCharacter;
        }
        out += PutUtf8(codePoint, out);
    }
    *out = '\0';
}
