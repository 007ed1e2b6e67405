/*
 * Reads a whole file into memory and reports failure as a text rather than an exception, so that
 * callers can add their own position to it.
 */
#include "InputFile.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace rc {

std::optional<std::string> ReadInputFile(const std::filesystem::path& path, std::string& problem) {
    std::error_code error;
    // A missing path passes both checks below, since it is neither a directory nor existing; the
    // failed open then supplies the system's message.
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status)) {
        problem = "it is a folder";
        return std::nullopt;
    }
    // A device or a pipe might never end, or block the open until someone writes to it.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        problem = "it is not a regular file";
        return std::nullopt;
    }
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        problem = std::strerror(errno);
        return std::nullopt;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // Checked before any content is read, so an oversized file never fills memory. A file of
    // exactly 67108864 bytes still passes.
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
