// The module file as the host reads it before and after it maps it: its headers checked against the file,
// and the names it exports. The format is the system's own: ELF on Linux, PE on Windows.
#pragma once

#include <Bench/Error.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Bench {

// A module the host will not load or use; its text is the one line the CLI prints.
class ModuleError : public Error {
public:
    using Error::Error;
};

// Why the host would not map the module file at `path`, as the words after "cannot load module "x": ":
// its headers or sections reach past its end (a file cut short, which the loader would map and then fault
// on), or, on Windows, it is no 64-bit x86 DLL. Nothing when the file is sound, and on Linux nothing for a
// file that is no ELF file at all: the loader says so in its own words.
std::optional<std::string> ModuleFileProblem(const std::filesystem::path& path);

// The names the module file exports for other modules to bind to, sorted: on Linux what its dynamic symbol
// table defines (what `nm -D --defined-only` lists), on Windows the names of its export directory. Throws
// ModuleError for a file of another format.
std::vector<std::string> ModuleExports(const std::filesystem::path& path);

} // namespace Bench
