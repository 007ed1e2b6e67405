// Integer to text for the host's UTF-16 strings.
#pragma once

#include <GSRoot/Definitions.hpp>

namespace GS {

// Writes `value` as a signed decimal number ("-5", "0", "-2147483648") with a terminating NUL into `buffer`,
// which holds `bufferSize` code units. Returns false when the text and its NUL do not fit; the buffer then
// holds the empty string (when bufferSize >= 1; a null buffer or a size of 0 is left alone).
// Any thread; no allocation; never throws.
bool valuetostr(Int32 value, char16_t* buffer, UInt32 bufferSize) noexcept;

} // namespace GS
