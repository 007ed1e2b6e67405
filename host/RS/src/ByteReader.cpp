#include "ByteReader.hpp"

#include <RS/ResourceRecords.hpp>

#include <cstring>
#include <string_view>

namespace RS {

// Assembles the value byte by byte, so `at` needs no alignment and the machine's byte order does
// not matter.
std::uint32_t LoadU32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
           (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

std::optional<std::uint64_t> ByteReader::Unsigned(std::size_t width) {
    // Comparing with what remains, rather than adding to the offset, cannot overflow and keeps the
    // offset within the size.
    if (Remaining() < width) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        // The first byte is the lowest: 34 12 in hex gives 0x1234.
        value |= static_cast<std::uint64_t>(bytes[offset + i]) << (8 * i);
    }
    offset += width;
    return value;
}

std::optional<std::uint16_t> ByteReader::U16() {
    const auto value = Unsigned(2);
    return value ? std::optional<std::uint16_t>(static_cast<std::uint16_t>(*value)) : std::nullopt;
}

std::optional<std::uint32_t> ByteReader::U32() {
    const auto value = Unsigned(4);
    return value ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*value)) : std::nullopt;
}

std::optional<std::int16_t> ByteReader::I16() {
    const auto value = U16();
    return value ? std::optional<std::int16_t>(static_cast<std::int16_t>(*value)) : std::nullopt;
}

std::optional<std::int32_t> ByteReader::I32() {
    const auto value = U32();
    return value ? std::optional<std::int32_t>(static_cast<std::int32_t>(*value)) : std::nullopt;
}

std::optional<std::string> ByteReader::Text() {
    if (Remaining() == 0) {
        return std::nullopt;
    }
    const void* nul = std::memchr(bytes + offset, 0, Remaining());
    if (nul == nullptr) {
        return std::nullopt;
    }
    const auto length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - (bytes + offset));
    std::string text(reinterpret_cast<const char*>(bytes + offset), length);
    if (!IsValidUtf8(text)) {
        return std::nullopt;
    }
    // The extra one steps over the NUL, which is not part of the returned text.
    offset += length + 1;
    return text;
}

std::optional<ByteReader> OpenRecordBody(const void* data, std::size_t size) {
    if (data == nullptr || size < 4) {
        return std::nullopt;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // The count excludes its own four bytes, so a 10-byte record must start with 6. The size test
    // above keeps the subtraction from wrapping.
    if (LoadU32(bytes) != size - 4) {
        return std::nullopt;
    }
    return ByteReader(bytes + 4, size - 4);
}

std::uint64_t LoadLittleEndian(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value |= static_cast<std::uint64_t>(bytes[at + i]) << (8 * i);
    }
    return value;
}

} // namespace RS
