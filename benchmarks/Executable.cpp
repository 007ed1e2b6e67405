/*
 * Finds files beside the running program by resolving Linux's /proc/self/exe link, so the
 * directory the benchmarks are started from does not matter.
 */
#include "Executable.hpp"

#include <stdexcept>
#include <system_error>

namespace Benchmarks {

std::filesystem::path NextToExecutable(const std::string& fileName) {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        throw std::runtime_error("cannot tell where the benchmarks executable lies: " + error.message());
    return executable.parent_path() / fileName;
}

} // namespace Benchmarks
