#include "InputFile.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace rc {

std::optional<std::string> ReadInputFile(const std::filesystem::path& path, std::string& problem) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        problem = "it is a folder";
        return std::nullopt;
    }
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        problem = std::strerror(errno);
        return std::nullopt;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > MaxInputFileBytes) {
        problem = "it has " + std::to_string(size) + " bytes, more than the " +
                  std::to_string(MaxInputFileBytes) + " an input file may have";
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    if (stream.bad() || !bytes) {
        problem = "reading it failed";
        return std::nullopt;
    }
    return std::move(bytes).str();
}

} // namespace rc
