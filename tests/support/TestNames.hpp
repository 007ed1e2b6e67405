// Names for the rows of value-parameterised tests. A table's rows carry names written for people ("write
// fails", "Wände", "-5"); GoogleTest takes only letters, digits and '_' in a test's name. TestNames::Of
// makes one from the other, and TestNames::ByMember is the name generator of INSTANTIATE_TEST_SUITE_P for a
// table whose rows hold their name in a member:
//
//     class AddOnStoreResult : public testing::TestWithParam<StoreResult> {};
//     TEST_P(AddOnStoreResult, ReturnsTheFirstFailingHostCall...) { const StoreResult& c = GetParam(); ... }
//     INSTANTIATE_TEST_SUITE_P(, AddOnStoreResult, testing::ValuesIn(StoreResults()),
//                              TestNames::ByMember<&StoreResult::name>());
//
// Each row is then a test of its own, "AddOnStoreResult.ReturnsTheFirstFailingHostCall.../write_fails", which
// ctest lists, runs beside the others and picks with -R, as --gtest_filter does. The instantiation has no
// name of its own, so that the test's name starts with its suite's. Two rows whose names come out alike stop
// the test program at its start (GoogleTest refuses duplicate names), so that a table cannot hide a row
// behind another.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace TestNames {

namespace detail {

inline bool IsAsciiLetterOrDigit(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

inline void AppendHex(std::string& name, std::uint32_t value, int digits) {
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        name += hexDigits[(value >> shift) & 0xFu];
}

// The code point of the well-formed UTF-8 sequence at `text[at]` and its length; length 0 when there is none.
struct Decoded {
    std::uint32_t codePoint = 0;
    std::size_t length = 0;
};

inline Decoded DecodeUtf8(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead >= 0xF5 || at + length > text.size())
        return {};
    std::uint32_t codePoint = lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0u) != 0x80u)
            return {};
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    const bool overlong = (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (overlong || surrogate || codePoint > 0x10FFFF)
        return {};
    return {codePoint, length};
}

// German letters as they are spelt without them; any other character as its code point.
inline void AppendCharacter(std::string& name, std::uint32_t codePoint) {
    switch (codePoint) {
    case 0xC4:
        name += "Ae";
        break;
    case 0xD6:
        name += "Oe";
        break;
    case 0xDC:
        name += "Ue";
        break;
    case 0xE4:
        name += "ae";
        break;
    case 0xF6:
        name += "oe";
        break;
    case 0xFC:
        name += "ue";
        break;
    case 0xDF:
        name += "ss";
        break;
    default:
        name += 'U';
        AppendHex(name, codePoint, codePoint > 0xFFFF ? 6 : 4);
        break;
    }
}

} // namespace detail

// Letters and digits stay; each run of anything else becomes one '_', except at the end, where it is
// dropped. A non-ASCII letter is spelt out (ä as ae, € as U20AC), a byte that is no UTF-8 as x and its
// hex digits. The empty text is "empty".
inline std::string Of(std::string_view text) {
    std::string name;
    bool separatorPending = false;
    const auto append = [&](auto&& appendPart) {
        if (separatorPending)
            name += '_';
        separatorPending = false;
        appendPart();
    };
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (detail::IsAsciiLetterOrDigit(c)) {
            append([&] { name += static_cast<char>(c); });
            ++at;
        } else if (c < 0x80) {
            separatorPending = true;
            ++at;
        } else if (const detail::Decoded decoded = detail::DecodeUtf8(text, at); decoded.length > 0) {
            append([&] { detail::AppendCharacter(name, decoded.codePoint); });
            at += decoded.length;
        } else {
            append([&] {
                name += 'x';
                detail::AppendHex(name, c, 2);
            });
            ++at;
        }
    }
    return name.empty() ? (text.empty() ? "empty" : "_") : name;
}

// The name generator for a table whose rows hold their name, as text, in the member `Name`.
template <auto Name>
struct ByMember {
    template <class Row>
    std::string operator()(const testing::TestParamInfo<Row>& info) const {
        return Of(info.param.*Name);
    }
};

// The name generator for a table of numbers: "-5" becomes "_5".
struct ByNumber {
    template <class Number>
    std::string operator()(const testing::TestParamInfo<Number>& info) const {
        return Of(std::to_string(info.param));
    }
};

} // namespace TestNames
