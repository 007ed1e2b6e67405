#include "Session.hpp"

#include <system_error>

namespace Cli {

std::filesystem::path DefaultModulePath() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return "Quillmere.apx";
    return executable.parent_path() / "Quillmere.apx";
}

} // namespace Cli
