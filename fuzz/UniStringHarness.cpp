// GS::UniString's UTF-8 conversions, comparisons and Printf. The first byte splits the rest into two texts:
// each converts to UTF-16 and back (valid UTF-8 unchanged, anything else with U+FFFD in place of the
// broken bytes, and the result again unchanged), copies into buffers of every critical size, compares
// consistently with the other, and serves as Printf's format and arguments.
#include "FuzzCheck.hpp"

#include <GSRoot/UniString.hpp>
#include <RS/ResourceRecords.hpp>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using GS::UniString;

// The input may be broken UTF-8, so from here on `back`, not `utf8`, is the reference the other
// checks compare with.
void CheckConversions(std::string_view utf8) {
    const UniString text = UniString::FromUtf8(utf8.data(), utf8.size());
    const std::string back = text.ToUtf8();
    if (RS::IsValidUtf8(utf8))
        Fuzz::Require(back == utf8, "valid UTF-8 converts back unchanged");
    Fuzz::Require(RS::IsValidUtf8(back), "the conversion gives valid UTF-8");
    const UniString again = UniString::FromUtf8(back.data(), back.size());
    Fuzz::Require(again == text && again.ToUtf8() == back, "a converted text converts back to itself");
    // The length is passed along, so zero units inside the text count like any others.
    Fuzz::Require(UniString(text.ToUStr(), text.GetLength()) == text, "a copy of the units is equal");

    // For "abc" the sizes are 1, 3, 4 and 5: the first two must be refused, 4 fits exactly with
    // its NUL, 5 leaves a byte over. For an empty text the second size is 0, which must be refused
    // as well.
    for (const std::size_t bufferSize : {std::size_t{1}, back.size(), back.size() + 1, back.size() + 2}) {
        // The extra byte lies just behind the size CopyUtf8 is told; it must still be 'x'
        // afterwards.
        std::vector<char> buffer(bufferSize + 1, 'x');
        const bool fits = text.CopyUtf8(buffer.data(), bufferSize);
        Fuzz::Require(fits == (bufferSize > back.size()), "CopyUtf8 fits exactly when text and NUL fit");
        Fuzz::Require(buffer[bufferSize] == 'x', "CopyUtf8 writes nothing past the buffer");
        if (fits)
            Fuzz::Require(std::memcmp(buffer.data(), back.data(), back.size()) == 0 &&
                              buffer[back.size()] == 0,
                          "CopyUtf8 copies the text");
    }
}

void CheckComparisons(const UniString& a, const UniString& b) {
    Fuzz::Require(a.IsEqualIgnoringCase(a), "a text equals itself without regard to case");
    Fuzz::Require(a.IsEqualIgnoringCase(b) == b.IsEqualIgnoringCase(a), "case-blind equality is symmetric");
    Fuzz::Require(!(a < a), "no text sorts before itself");
    Fuzz::Require(!(a < b && b < a), "two texts sort one way");
    // Together with the check above, exactly one of a < b, a == b and b < a holds.
    Fuzz::Require((a == b) == (!(a < b) && !(b < a)), "texts that sort equal are equal");
    // Checked one way only, since different texts may share a hash.
    if (a == b)
        Fuzz::Require(a.GetHashCode() == b.GetHashCode(), "equal texts hash equal");
    Fuzz::Require((a + b).GetLength() == a.GetLength() + b.GetLength(), "an appended text adds its length");
}

// The format comes from the input, so its conversions may meet arguments of another kind, or more
// of them than there are arguments.
void CheckPrintf(const UniString& format, const UniString& argument, const std::string& utf8) {
    const char* const nullText = nullptr;
    // The smallest int is written as a subtraction because 2147483648 does not fit an int, and the
    // argument would get a wider type.
    const UniString result =
        UniString::Printf(format, argument, utf8.c_str(), -2147483647 - 1, 42u, nullText,
                          static_cast<Int64>(argument.GetLength()), static_cast<Int8>(-1), argument.ToUStr());
    bool hasPercent = false;
    for (UInt32 i = 0; i < format.GetLength(); ++i)
        hasPercent = hasPercent || format[i] == u'%';
    // "%%" counts as a percent too, so such a format only has to get through Printf.
    if (!hasPercent)
        Fuzz::Require(result == format, "a format without % is copied as it is");
    UniString::Printf(format); // every conversion without its argument
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    // The first text has at most 255 bytes. The minimum keeps substr in range: with a first byte
    // of 5 and 3 bytes left, cut is 3 and the second text is empty.
    const std::size_t cut = std::min<std::size_t>(data[0], rest.size());
    const std::string_view first = rest.substr(0, cut);
    const std::string_view second = rest.substr(cut);
    CheckConversions(first);
    CheckConversions(second);
    const UniString a = UniString::FromUtf8(first.data(), first.size());
    const UniString b = UniString::FromUtf8(second.data(), second.size());
    CheckComparisons(a, b);
    // The string copy gives the raw bytes the terminating NUL that a string_view lacks.
    CheckPrintf(a, b, std::string(second));
    return 0;
}
