// What the resource manager takes from the system it runs on: reading files, and the loaded modules (which
// file a module came from, and the resource image it carries). PlatformPosix.cpp (POSIX and ELF modules)
// and PlatformWin32.cpp (the Windows API and DLLs) are the two sides; the build compiles the one of its
// target, so every platform branch of RS is in these two files. Any thread; nothing throws but
// std::bad_alloc.
#pragma once

#include "Outcome.hpp"

#include <GSRoot/Definitions.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace RS::Platform {

// A file open for reading: the system's handle and the file's size when it was opened.
struct OpenFile {
    std::intptr_t handle;
    std::uint64_t size;
};

// Opens the regular file at `path` (UTF-8) for reading; a pipe or a device fails at once instead of
// waiting. The refusal says why: "no such file", "not a regular file", "cannot open it (...)".
Outcome<OpenFile> OpenForReading(const std::string& path);
// Reads exactly `count` bytes from `offset` into `into`; false when the file has not got them all.
bool ReadAt(std::intptr_t handle, std::uint64_t offset, std::uint8_t* into, std::size_t count);
void Close(std::intptr_t handle) noexcept;

// The absolute path, in UTF-8, of the loaded module (library or the program itself) that contains the
// address; std::nullopt when it lies in none.
std::optional<std::string> ModuleFilePath(GSInstance address);

// The resource image that the loaded module containing the address carries, as the platform's modules carry
// it: in its file's ELF section (POSIX), or as its resource QMRRESOURCES found through its handle (Windows).
// std::nullopt when the address lies in no module or the module carries no image.
std::optional<std::vector<std::uint8_t>> ModuleResourceImage(GSInstance address);

} // namespace RS::Platform
