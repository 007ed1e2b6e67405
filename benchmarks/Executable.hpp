// Where the build puts what the benchmarks load: every module lies next to the benchmarks executable.
#pragma once

#include <filesystem>
#include <string>

namespace Benchmarks {

// The built add-on.
inline constexpr const char* AddOnFile = "Quillmere.apx";

// `fileName` in the folder of the running executable. Throws std::runtime_error when the system does not
// tell where that is.
std::filesystem::path NextToExecutable(const std::string& fileName);

} // namespace Benchmarks
