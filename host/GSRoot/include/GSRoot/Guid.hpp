// A 128-bit identifier in its text form "E4A229BD-4A98-4205-B5F5-09DF891811E0".
//
// Threads: a Guid is a plain value; any thread may use its own copies.
#pragma once

#include <GSRoot/Definitions.hpp>

#include <string>

namespace GS {

class Guid {
public:
    // The zero guid.
    constexpr Guid() noexcept = default;
    // From the text form: 8-4-4-4-12 hexadecimal digits (either case) with dashes. Any other text, null
    // included, gives the zero guid; use Parse to tell a bad text from a zero one.
    explicit Guid(const char* text) noexcept;

    // Reads the text form into *out and returns true; returns false and leaves *out unchanged for a bad text
    // (or a null `text` or `out`).
    static bool Parse(const char* text, Guid* out) noexcept;

    bool IsNull() const noexcept { return words[0] == 0 && words[1] == 0 && words[2] == 0 && words[3] == 0; }

    // The identifier as four 32-bit words, i from 0 to 3: word 0 is the first 8 digits as a number, word 1
    // the next 4 and 4, word 2 the next 4 and 4, word 3 the last 8. Any other i gives 0.
    UInt32 GetWord(int i) const noexcept { return i >= 0 && i < 4 ? words[i] : 0; }

    // The text form, upper-case, with dashes.
    std::string ToString() const;

    UInt64 GetHashCode() const noexcept;

    bool operator==(const Guid& other) const noexcept {
        return words[0] == other.words[0] && words[1] == other.words[1] && words[2] == other.words[2] &&
               words[3] == other.words[3];
    }
    bool operator!=(const Guid& other) const noexcept { return !(*this == other); }

private:
    UInt32 words[4] = {0, 0, 0, 0};
};

} // namespace GS
