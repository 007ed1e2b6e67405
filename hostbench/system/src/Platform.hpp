// The one seam between the bench and the system it runs on: every function here has a POSIX and a Win32
// side, both in Platform.cpp. Everything else in the bench is the same on both.
#pragma once

#include <Bench/ProcessState.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Bench::Platform {

// Loads the library at `file` (a path with a folder): null on failure, with the system's reason in `why`.
void* OpenLibrary(const std::filesystem::path& file, std::string& why);
void* LibrarySymbol(void* handle, const char* name);
void CloseLibrary(void* handle);
std::optional<std::filesystem::path> FileHolding(const void* address);

// The parts of the process state other than the environment, in a fixed order; the environment's entries
// ("NAME=value").
std::vector<ProcessState::Setting> ProcessSettings();
std::vector<std::string> EnvironmentEntries();

// The floating-point exceptions that trap, in the system's bits, and setting exactly those.
int TrappingExceptions();
void SetTrappingExceptions(int exceptions);

} // namespace Bench::Platform
