// What the bench takes from the system it runs on. PlatformPosix.cpp (dlopen, libelf, sigaction, /proc) and
// PlatformWin32.cpp (the Windows API) are the two sides; the build compiles the one of its target, so every
// platform branch of the bench is in these two files. Each side defines the functions below and the public
// ones that are wholly the system's: ModuleFileProblem and ModuleExports (<Bench/ModuleFile.hpp>),
// ProcessResources::Measure and StartProgram.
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
