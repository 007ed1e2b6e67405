// Finds a named section in a 64-bit little-endian ELF file, the kind of file a module is on this platform.
#pragma once

#include "ReadOnlyFile.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace RS {

// True when the file starts with the ELF magic.
bool IsElfFile(const ReadOnlyFile& file);

// The contents of the one section called `name`. std::nullopt when the file is not a 64-bit little-endian
// ELF file, any header or offset points outside the file, the section does not exist or exists twice, or
// it occupies no bytes of the file.
std::optional<std::vector<std::uint8_t>> ReadElfSection(const ReadOnlyFile& file, std::string_view name);

} // namespace RS
