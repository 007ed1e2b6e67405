#include "OutputFiles.hpp"

#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unistd.h>

namespace rc {

namespace {

// Make's and Ninja's quoting of a path inside a rule.
std::string EscapeForMake(const std::string& path) {
    std::string escaped;
    for (const char c : path) {
        if (c == ' ' || c == '#' || c == '\\') {
            escaped.push_back('\\');
        } else if (c == '$') {
            escaped.push_back('$');
        }
        escaped.push_back(c);
    }
    return escaped;
}

void WriteWhole(const std::filesystem::path& path, const char* data, std::size_t size) {
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(data, static_cast<std::streamsize>(size));
    // Closing flushes the buffer, so a write error may show up only here; the check has to come
    // after it.
    stream.close();
    if (!stream) {
        throw std::runtime_error("cannot write '" + path.string() + "'");
    }
}

void ReplaceAtomically(const std::filesystem::path& path, const char* data, std::size_t size) {
    // The temporary file shares the target's directory, as a rename cannot cross file systems. The
    // process id keeps runs at the same time from using the same name.
    std::filesystem::path temporary = path;
    temporary += ".tmp" + std::to_string(::getpid());
    try {
        WriteWhole(temporary, data, size);
        std::filesystem::rename(temporary, path);
    } catch (...) {
        RemoveIfPresent(temporary);
        throw;
    }
}

} // namespace

void WriteFileAtomically(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    ReplaceAtomically(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void WriteDependencyFile(const std::filesystem::path& path, const std::filesystem::path& output,
                         const std::vector<std::filesystem::path>& inputs) {
    std::string rule = EscapeForMake(output.string()) + ":";
    for (const std::filesystem::path& input : inputs) {
        // A path from the root stays as it is, without a drive: the build tool that reads the file may run on
        // another system than this compiler (Linux's ninja and a Windows qmr-rc under wine).
        const std::filesystem::path full =
            input.has_root_directory() ? input : std::filesystem::absolute(input);
        rule += " \\\n  " + EscapeForMake(full.lexically_normal().generic_string());
    }
    rule += "\n";
    ReplaceAtomically(path, rule.data(), rule.size());
}

void RemoveIfPresent(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

} // namespace rc
