// Paths as UTF-8 text. On Windows a path is UTF-16 and std::filesystem converts narrow text through the ANSI
// code page, which has no umlauts of other languages and may turn a name into another; the bench's text is
// UTF-8 everywhere, so every path that comes from text or becomes text goes through these two.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace Bench {

inline std::filesystem::path PathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace Bench
