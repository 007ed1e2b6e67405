/*
 * Writes a 32-bit integer as decimal UTF-16 text into the caller's buffer, and keeps process-wide
 * counters that make a chosen number of conversions fail on purpose. valuetostr uses up one of
 * these failures before it converts; when it fails with a usable buffer, it leaves an empty string
 * there.
 */
#include <GSRoot/ValueToStr.hpp>

#include <GSRoot/HostSide.hpp>

#include "ConversionFailures.hpp"

namespace GS {

namespace detail {

ConversionFailures& ConversionFailures::Get() {
    static ConversionFailures failures;
    return failures;
}

bool ConversionFailures::Take(std::atomic<UInt32>& counter) noexcept {
    UInt32 left = counter.load();
    // left ends as the value before the decrement, so nonzero means this call took one failure.
    while (left > 0 && !counter.compare_exchange_weak(left, left - 1)) {
    }
    return left > 0;
}

} // namespace detail

void FailNextNumberConversions(UInt32 count) noexcept {
    detail::ConversionFailures::Get().numbers = count;
}

void FailNextTextFormats(UInt32 count) noexcept {
    detail::ConversionFailures::Get().formats = count;
}

bool valuetostr(Int32 value, char16_t* buffer, UInt32 bufferSize) noexcept {
    if (buffer == nullptr || bufferSize == 0) {
        return false;
    }
    if (detail::ConversionFailures::Take(detail::ConversionFailures::Get().numbers)) {
        buffer[0] = u'\0';
        return false;
    }
    char16_t reversed[11]; // ten digits of 2^31 and a sign
    UInt32 count = 0;
    // Unsigned arithmetic: the magnitude of INT32_MIN does not fit in an Int32.
    UInt32 magnitude = value < 0 ? 0u - static_cast<UInt32>(value) : static_cast<UInt32>(value);
    // Lowest digit first, and at least one pass so that 0 gives a digit: -120 is stored as 0, 2,
    // 1, then the sign.
    do {
        reversed[count++] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) {
        reversed[count++] = u'-';
    }
    // The NUL needs room too: -120 takes a buffer of 5.
    if (count + 1 > bufferSize) {
        buffer[0] = u'\0';
        return false;
    }
    for (UInt32 i = 0; i < count; ++i) {
        buffer[i] = reversed[count - 1 - i];
    }
    buffer[count] = u'\0';
    return true;
}

} // namespace GS
