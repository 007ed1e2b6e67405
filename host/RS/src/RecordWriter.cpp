/*
 * Assembles a record in one growing buffer: four reserved bytes, then the fields in the order they
 * are appended. Finish writes the body's length into the reserved bytes and gives the buffer away,
 * so a writer serves for one record.
 */
#include "RecordWriter.hpp"

#include <RS/ResourceRecords.hpp>

#include <limits>
#include <stdexcept>
#include <utility>

namespace RS {

// These zeros hold the place of the byte count; Finish relies on them being there.
RecordWriter::RecordWriter() : bytes(4, 0) {}

void RecordWriter::U16(std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void RecordWriter::U32(std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void RecordWriter::Text(std::string_view text) {
    // A NUL inside the text would look like the terminator that is appended below.
    if (text.find('\0') != std::string_view::npos) {
        throw std::invalid_argument("resource text holds a NUL byte");
    }
    if (!IsValidUtf8(text)) {
        throw std::invalid_argument("resource text is not valid UTF-8");
    }
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
}

void RecordWriter::Bytes(const std::vector<std::uint8_t>& data) {
    bytes.insert(bytes.end(), data.begin(), data.end());
}

void RecordWriter::Count16(std::size_t count) {
    // Checked before the cast, which would turn 65536 into 0.
    if (count > std::numeric_limits<std::uint16_t>::max()) {
        throw std::invalid_argument("too many entries for a 16-bit count");
    }
    U16(static_cast<std::uint16_t>(count));
}

std::vector<std::uint8_t> RecordWriter::Finish() {
    // The count leaves out its own four bytes: a 12-byte buffer is stored as 08 00 00 00.
    const std::size_t body = bytes.size() - 4;
    if (body > std::numeric_limits<std::uint32_t>::max()) {
        throw std::invalid_argument("resource record larger than 4 GiB");
    }
    for (int i = 0; i < 4; ++i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(body >> (8 * i));
    }
    // A member is not moved implicitly on return, so std::move is what avoids copying the buffer.
    return std::move(bytes);
}

} // namespace RS
