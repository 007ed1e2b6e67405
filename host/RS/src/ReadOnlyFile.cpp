/*
 * Owns one platform file handle from Open to the destructor, which closes it; a move passes that
 * duty on.
 */
#include "ReadOnlyFile.hpp"

#include "Platform.hpp"

namespace RS {

Outcome<ReadOnlyFile> ReadOnlyFile::Open(const std::string& path) {
    const auto opened = Platform::OpenForReading(path);
    if (!opened) {
        return Outcome<ReadOnlyFile>::Refusal(opened);
    }
    return ReadOnlyFile(opened->handle, opened->size);
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept : handle(other.handle), size(other.size) {
    // Without this the moved-from object's destructor would close the handle its new owner still
    // reads from.
    other.handle = Closed;
}

ReadOnlyFile::~ReadOnlyFile() {
    if (handle != Closed) {
        Platform::Close(handle);
    }
}

std::optional<std::vector<std::uint8_t>> ReadOnlyFile::ReadAt(std::uint64_t offset,
                                                              std::uint64_t count) const {
    // Subtracting after the first test avoids `offset + count`, which could wrap. With size 100,
    // offset 90 and count 20, 20 > 10 refuses the read.
    if (offset > size || count > size - offset) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    if (count > 0 && !Platform::ReadAt(handle, offset, bytes.data(), bytes.size())) {
        return std::nullopt; // the file shrank under us, or the read failed
    }
    return bytes;
}

} // namespace RS
