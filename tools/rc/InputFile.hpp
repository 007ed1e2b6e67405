// The files the resource compiler reads, sources and the icons they name, each read whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace rc {

// The largest file the compiler reads.
constexpr std::uintmax_t MaxInputFileBytes = std::uintmax_t{64} * 1024 * 1024;

// The file's bytes, or in `problem` why it cannot be read ("it is a folder", "it is not a regular file" for
// a device or a pipe, "No such file or directory", "it has 70000000 bytes, more than the 67108864 an input
// file may have"). Throws nothing of the streams'.
std::optional<std::string> ReadInputFile(const std::filesystem::path& path, std::string& problem);

} // namespace rc
