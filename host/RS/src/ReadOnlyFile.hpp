// A file opened for reading at given offsets. Every read is checked against the file's size as it was when
// the file was opened, so a lying header can ask for bytes the file does not have but never get them.
#pragma once

#include "Outcome.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace RS {

class ReadOnlyFile {
public:
    // The regular file at `path` (UTF-8); refused, saying why, when it cannot be opened or is not a regular
    // file.
    static Outcome<ReadOnlyFile> Open(const std::string& path);

    ReadOnlyFile(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile& operator=(ReadOnlyFile&&) = delete;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    ~ReadOnlyFile();

    std::uint64_t Size() const { return size; }
    // Exactly `count` bytes from `offset`, or std::nullopt when they are not all in the file.
    std::optional<std::vector<std::uint8_t>> ReadAt(std::uint64_t offset, std::uint64_t count) const;

private:
    static constexpr std::intptr_t Closed = -1;

    ReadOnlyFile(std::intptr_t handle, std::uint64_t size) : handle(handle), size(size) {}

    std::intptr_t handle;
    std::uint64_t size;
};

} // namespace RS
