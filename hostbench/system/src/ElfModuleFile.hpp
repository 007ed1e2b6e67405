// The module file on Linux: an ELF shared object, read with libelf (ModuleFileProblem and ModuleExports in
// <Bench/ModuleFile.hpp> say what each gives).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Bench {

std::optional<std::string> ElfModuleProblem(const std::filesystem::path& path);
std::vector<std::string> ElfExports(const std::filesystem::path& path);

} // namespace Bench
