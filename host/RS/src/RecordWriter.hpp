// Builds a record: reserves its 32-bit byte count, appends little-endian fields, and fills the count in
// when the record is finished.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace RS {

class RecordWriter {
public:
    RecordWriter();

    void U16(std::uint16_t value);
    void U32(std::uint32_t value);
    void I16(std::int16_t value) { U16(static_cast<std::uint16_t>(value)); }
    void I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }
    // Throws std::invalid_argument for a text that holds a NUL or is not valid UTF-8.
    void Text(std::string_view text);
    void Bytes(const std::vector<std::uint8_t>& data);
    // A count field of 16 bits; throws std::invalid_argument when `count` does not fit.
    void Count16(std::size_t count);

    std::vector<std::uint8_t> Finish();

private:
    std::vector<std::uint8_t> bytes;
};

} // namespace RS
