// UTF-8 as the resource texts and file paths use it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace RS {

// The UTF-16 form of a UTF-8 text; std::nullopt when `text` is not valid UTF-8.
std::optional<std::u16string> Utf8ToUtf16(std::string_view text);

} // namespace RS
