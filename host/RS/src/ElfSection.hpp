// Finds a named section in a 64-bit little-endian ELF file, the kind of file a module is on Linux. Plain
// reading of the file format, the same on every platform.
#pragma once

#include "Outcome.hpp"
#include "ReadOnlyFile.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace RS {

// True when the file starts with the ELF magic.
bool IsElfFile(const ReadOnlyFile& file);

// The contents of the one section called `name`. Refused, saying why, when the file is not a 64-bit
// little-endian ELF file, any header or offset points outside the file, the section does not exist or exists
// twice, or it occupies no bytes of the file.
Outcome<std::vector<std::uint8_t>> ReadElfSection(const ReadOnlyFile& file, std::string_view name);

} // namespace RS
