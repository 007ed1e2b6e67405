// Bounded little-endian reading of untrusted bytes: every read checks the remaining length first, so a
// damaged record or image can make a read fail but never make it leave the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace RS {

class ByteReader {
public:
    ByteReader(const void* data, std::size_t size)
        : bytes(static_cast<const std::uint8_t*>(data)), size(size) {}

    std::optional<std::uint16_t> U16();
    std::optional<std::uint32_t> U32();
    std::optional<std::int16_t> I16();
    std::optional<std::int32_t> I32();
    // A NUL-terminated UTF-8 text; fails when the NUL is missing or the text is not valid UTF-8.
    std::optional<std::string> Text();

    bool AtEnd() const { return offset == size; }
    std::size_t Remaining() const { return size - offset; }

private:
    std::optional<std::uint64_t> Unsigned(std::size_t width);

    const std::uint8_t* bytes;
    std::size_t size;
    std::size_t offset = 0;
};

// The body of a whole record: checks that the record holds its 32-bit count and that the count matches
// the bytes after it, and returns a reader over those bytes.
std::optional<ByteReader> OpenRecordBody(const void* data, std::size_t size);

// Reads a 32-bit little-endian value at `offset`; the caller has checked the bounds.
std::uint32_t LoadU32(const std::uint8_t* at);

// Reads a little-endian value of `width` bytes (at most 8) at `at` in `bytes`; the caller has checked the
// bounds.
std::uint64_t LoadLittleEndian(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t width);

} // namespace RS
