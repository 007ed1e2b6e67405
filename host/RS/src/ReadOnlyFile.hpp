// A file opened for reading at given offsets. Every read is checked against the file's size as it was when
// the file was opened, so a lying header can ask for bytes the file does not have but never get them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace RS {

class ReadOnlyFile {
public:
    // std::nullopt when the file cannot be opened or is not a regular file.
    static std::optional<ReadOnlyFile> Open(const std::string& path);

    ReadOnlyFile(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile& operator=(ReadOnlyFile&&) = delete;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    ~ReadOnlyFile();

    std::uint64_t Size() const { return size; }
    // Exactly `count` bytes from `offset`, or std::nullopt when they are not all in the file.
    std::optional<std::vector<std::uint8_t>> ReadAt(std::uint64_t offset, std::uint64_t count) const;

private:
    ReadOnlyFile(int descriptor, std::uint64_t size) : descriptor(descriptor), size(size) {}

    int descriptor;
    std::uint64_t size;
};

} // namespace RS
