// Finds a resource in a PE32+ file (a 64-bit Windows DLL or program), the kind of file a module is on
// Windows: its resource directory, type by name by language as the system's own resource loader walks it.
// Plain reading of the file format, the same on every platform; a loaded module's resources are found
// through its handle instead (PlatformWin32.cpp).
#pragma once

#include "Outcome.hpp"
#include "ReadOnlyFile.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace RS {

// True when the file starts with the "MZ" of a DOS header, which every PE file has.
bool IsPeFile(const ReadOnlyFile& file);

// The bytes of the resource of type `type` (an integer type: RT_RCDATA is 10) and name `name` (compared
// without regard to ASCII case, as the system compares resource names), in the first language the file
// lists for it. Refused, saying why, when the file is not a PE32+ file for x64, any header or offset points
// outside the file or its sections, or the file has no such resource.
Outcome<std::vector<std::uint8_t>> ReadPeResource(const ReadOnlyFile& file, std::uint16_t type,
                                                  std::u16string_view name);

} // namespace RS
