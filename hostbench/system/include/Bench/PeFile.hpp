// A PE file (a Windows DLL or program) read from its file, header by header, without mapping it: what a
// 64-bit Windows host checks before it loads a module, and the names of its export directory. Plain code
// that runs anywhere, so that Linux tests it too.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Bench {

// Why a 64-bit x86 host would not load the file as a module, in the words of ModuleFileProblem: "not a
// loadable module (not a PE file: ...)", "not a loadable module (a 32-bit module: ...)", "the file is cut
// short or damaged: section 2 (.rdata) ends at byte 9216, beyond the file's 4096 bytes". Nothing when the
// file is a sound PE32+ DLL for x86-64.
std::optional<std::string> PeModuleProblem(const std::filesystem::path& path);

// The names in the file's export directory, sorted; none when it has none. Throws ModuleError for a file
// that is no PE file or whose export directory cannot be read.
std::vector<std::string> PeExports(const std::filesystem::path& path);

} // namespace Bench
