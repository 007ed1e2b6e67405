// UniString::Printf: the conversions the host's texts use, safe against missing and mismatched arguments.
#include <GSRoot/UniString.hpp>

#include "ConversionFailures.hpp"

namespace GS {

namespace {

using Argument = UniString::FormatArgument;

bool IsLengthModifier(char16_t unit) noexcept {
    return unit == u'h' || unit == u'l' || unit == u'j' || unit == u'z' || unit == u't';
}

// Fills the buffer from its end, because the remainders come out lowest digit first: 507 stores 7,
// 0, 5 at falling addresses and reads correctly from `start`. The largest magnitude has 20 digits,
// so 24 units leave room for the sign.
UniString Decimal(UInt64 magnitude, bool negative) {
    char16_t digits[24];
    char16_t* start = digits + 24;
    // The body runs once even for zero, so zero becomes "0" and not an empty text.
    do {
        *--start = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) {
        *--start = u'-';
    }
    return UniString(start, static_cast<UInt32>(digits + 24 - start));
}

// An unsigned argument keeps its own value under %d: 4294967295 prints as that number, not as -1.
UniString SignedText(const Argument& argument) {
    if (argument.kind == Argument::Kind::Unsigned) {
        return Decimal(argument.unsignedValue, false);
    }
    const Int64 value = argument.signedValue;
    // The magnitude is taken in unsigned arithmetic, so the most negative value needs no special case.
    const UInt64 magnitude = value < 0 ? 0 - static_cast<UInt64>(value) : static_cast<UInt64>(value);
    return Decimal(magnitude, value < 0);
}

// A signed argument is reinterpreted at its own width in bytes, as C's %u would show it: -1 of
// width 4 prints 4294967295, and of width 2 it prints 65535.
UniString UnsignedText(const Argument& argument) {
    if (argument.kind == Argument::Kind::Unsigned) {
        return Decimal(argument.unsignedValue, false);
    }
    const UInt64 bits = static_cast<UInt64>(argument.signedValue);
    // Widening to 64 bits copied the sign into the upper bits, and the mask removes them. Width 8
    // is handled apart because shifting a 64-bit value by 64 is undefined.
    const UInt64 widthMask = argument.width >= 8 ? ~0ull : (1ull << (argument.width * 8)) - 1;
    return Decimal(bits & widthMask, false);
}

bool IsInteger(const Argument& argument) noexcept {
    return argument.kind == Argument::Kind::Signed || argument.kind == Argument::Kind::Unsigned;
}

UniString StringText(const Argument& argument) {
    switch (argument.kind) {
    case Argument::Kind::Utf8:
        return UniString(argument.utf8);
    case Argument::Kind::Utf16:
        return UniString(argument.utf16);
    case Argument::Kind::String:
        return *argument.string;
    // An argument that holds no text, such as an integer under %s, gives an empty text instead of
    // being read as a pointer.
    default:
        return UniString();
    }
}

// The text of conversion `conversion` for `argument`, or nothing when the argument is missing or of
// another kind.
UniString ConvertedText(char16_t conversion, const Argument* argument) {
    if (argument == nullptr) {
        return UniString();
    }
    switch (conversion) {
    case u'd':
    case u'i':
        return IsInteger(*argument) ? SignedText(*argument) : UniString();
    case u'u':
        return IsInteger(*argument) ? UnsignedText(*argument) : UniString();
    // Format passes only letters that IsConversion accepts, so this is %s. A letter added there
    // without a case here would be treated as text too.
    default:
        return StringText(*argument);
    }
}

bool IsConversion(char16_t unit) noexcept {
    return unit == u'd' || unit == u'i' || unit == u'u' || unit == u's';
}

} // namespace

UniString UniString::Format(const UniString& format, const FormatArgument* arguments, std::size_t count) {
    if (detail::ConversionFailures::Take(detail::ConversionFailures::Get().formats))
        return UniString();
    const char16_t* text = format.ToUStr();
    const UInt32 textLength = format.GetLength();
    UniString result;
    // Arguments are matched to conversions by position; those left over at the end are ignored.
    std::size_t nextArgument = 0;
    // Start of the literal text not yet copied to `result`; it is copied in one piece when a '%'
    // or the end is reached.
    UInt32 literalStart = 0;
    UInt32 i = 0;
    while (i < textLength) {
        if (text[i] != u'%') {
            ++i;
            continue;
        }
        result.Append(UniString(text + literalStart, i - literalStart));
        if (i + 1 < textLength && text[i + 1] == u'%') {
            result.Append(UniString(u"%"));
            i += 2;
            literalStart = i;
            continue;
        }
        UInt32 conversion = i + 1;
        // Length modifiers are skipped without effect, since each argument carries its own kind
        // and width: "%lld" and "%d" give the same text.
        while (conversion < textLength && IsLengthModifier(text[conversion])) {
            ++conversion;
        }
        if (conversion < textLength && IsConversion(text[conversion])) {
            const FormatArgument* argument = nextArgument < count ? arguments + nextArgument : nullptr;
            // Advances even when the argument is missing or of the wrong kind, so one mismatch
            // does not shift the later conversions onto the wrong arguments.
            ++nextArgument;
            result.Append(ConvertedText(text[conversion], argument));
            i = conversion + 1;
            literalStart = i;
        } else {
            // Not a conversion: the '%' stays in the literal text and is copied as typed.
            literalStart = i;
            // Steps over the '%' alone and consumes no argument. "%5d" is therefore copied
            // unchanged, and a '%' further on is still examined.
            ++i;
        }
    }
    // Copies what follows the last conversion, including a lone '%' at the very end, as in "100%".
    result.Append(UniString(text + literalStart, textLength - literalStart));
    return result;
}

} // namespace GS
