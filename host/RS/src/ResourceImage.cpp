/*
 * Converts between a list of resource entries and one contiguous image: a header, a directory of
 * fixed-size entries, then names and records that the directory points to by offset.
 * WriteResourceImage validates the entries first, then fills the directory while appending the
 * data. ParseResourceImage checks the header, then copies each entry out, so its result does not
 * refer to the input. Both refuse two entries with the same type, id, language and name, and one
 * bad entry fails the whole image.
 */
#include "ByteReader.hpp"

#include <RS/ResourceImage.hpp>
#include <RS/ResourceRecords.hpp>

#include <cstring>
#include <limits>
#include <set>
#include <stdexcept>
#include <string_view>
#include <tuple>

namespace RS {

namespace {

constexpr std::size_t HeaderSize = 16;
// Type at 0, id at 4, two reserved bytes at 6, language at 8, name offset at 12, record offset at
// 16 and record size at 20. WriteResourceImage and ReadEntry must agree on this.
constexpr std::size_t EntrySize = 24;
// Stands in the name offset field of an unnamed entry, so no string is stored for it.
constexpr std::uint32_t NoName = 0xFFFFFFFF;
constexpr std::size_t RecordAlignment = 4;

using EntryKey = std::tuple<GSResType, GSResID, Int32, std::string>;

// The name is part of the key, so entries that differ in nothing else can coexist. It is copied,
// which lets the parser move the entry afterwards.
EntryKey KeyOf(const ImageEntry& entry) {
    return {entry.type, entry.id, entry.language, entry.name};
}

void PutU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t value) {
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// Type tags are stored as their four characters in reading order, so that a dump of an image reads "STRS".
std::uint32_t SwapBytes(std::uint32_t value) {
    // The tag 0x53545253 becomes 0x53525453, which PutU32 stores lowest byte first as 53 54 52 53,
    // the text "STRS". Swapping twice restores the value, so the reader uses the same function.
    return (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
}

void CheckWritable(const std::vector<ImageEntry>& entries) {
    std::set<EntryKey> keys;
    for (const ImageEntry& entry : entries) {
        if (entry.name.find('\0') != std::string::npos || !IsValidUtf8(entry.name)) {
            throw std::invalid_argument("resource name holds a NUL byte or is not valid UTF-8");
        }
        // The size test comes first because LoadU32 needs four bytes. A 12-byte record must carry
        // the count 8.
        if (entry.record.size() < 4 || LoadU32(entry.record.data()) != entry.record.size() - 4) {
            throw std::invalid_argument("resource record's byte count does not match its size");
        }
        if (!keys.insert(KeyOf(entry)).second) {
            throw std::invalid_argument("two resources share type, id, language and name");
        }
    }
}

// Appends `bytes` at the end of `out` and returns where they start.
std::uint32_t Append(std::vector<std::uint8_t>& out, const void* bytes, std::size_t size) {
    const std::size_t at = out.size();
    // Keeping the end within 32 bits makes the returned offset exact, and likewise the record
    // sizes and total size that are cast later.
    if (at + size > std::numeric_limits<std::uint32_t>::max()) {
        throw std::invalid_argument("resource image larger than 4 GiB");
    }
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    out.insert(out.end(), first, first + size);
    return static_cast<std::uint32_t>(at);
}

} // namespace

std::vector<std::uint8_t> WriteResourceImage(const std::vector<ImageEntry>& entries) {
    CheckWritable(entries);
    // Bounds the count so that header and directory together stay within 32 bits.
    if (entries.size() > (std::numeric_limits<std::uint32_t>::max() - HeaderSize) / EntrySize) {
        throw std::invalid_argument("too many resources for one image");
    }
    // The zero fill also supplies the reserved fields, which are not written below but must be 0
    // for the parser.
    std::vector<std::uint8_t> image(HeaderSize + EntrySize * entries.size(), 0);
    std::memcpy(image.data(), ImageMagic, sizeof ImageMagic);
    PutU16(image, 4, ImageVersion);
    PutU32(image, 8, static_cast<std::uint32_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ImageEntry& entry = entries[i];
        const std::size_t at = HeaderSize + EntrySize * i;
        PutU32(image, at, SwapBytes(entry.type));
        // The id is stored as its 16-bit pattern, so -1 becomes FF FF and ReadEntry gets -1 back
        // through I16.
        PutU16(image, at + 4, static_cast<std::uint16_t>(entry.id));
        PutU32(image, at + 8, static_cast<std::uint32_t>(entry.language));
        // Append may reallocate the image, which is harmless here because PutU32 receives an index
        // and not a pointer. The size + 1 includes the terminating NUL of c_str().
        PutU32(image, at + 12,
               entry.name.empty() ? NoName : Append(image, entry.name.c_str(), entry.name.size() + 1));
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Rounds up to the next multiple of 4, measured from the start of the image: 45 becomes
        // 48, and 48 stays.
        image.resize((image.size() + RecordAlignment - 1) / RecordAlignment * RecordAlignment, 0);
        const std::vector<std::uint8_t>& record = entries[i].record;
        const std::size_t at = HeaderSize + EntrySize * i;
        PutU32(image, at + 16, Append(image, record.data(), record.size()));
        PutU32(image, at + 20, static_cast<std::uint32_t>(record.size()));
    }
    // The total is written last because names, padding and records have all been added by now.
    PutU32(image, 12, static_cast<std::uint32_t>(image.size()));
    return image;
}

namespace {

// The name at `offset`: it has to lie behind the directory and end with a NUL inside the image.
std::optional<std::string> ReadName(const std::uint8_t* image, std::size_t size, std::size_t directoryEnd,
                                    std::uint32_t offset) {
    if (offset == NoName) {
        return std::string();
    }
    // An offset into the header or directory is refused, as is one at or past the end, before any
    // pointer is formed from it.
    if (offset < directoryEnd || offset >= size) {
        return std::nullopt;
    }
    ByteReader reader(image + offset, size - offset);
    return reader.Text();
}

std::optional<std::vector<std::uint8_t>> ReadRecord(const std::uint8_t* image, std::size_t size,
                                                    std::size_t directoryEnd, std::uint32_t offset,
                                                    std::uint32_t recordSize) {
    // Added in 64 bits: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits and pass
    // the range check.
    const std::uint64_t end = static_cast<std::uint64_t>(offset) + recordSize;
    // The range is established before OpenRecordBody is given the pointer, because it is told only
    // the size claimed by the directory.
    if (offset < directoryEnd || end > size || !OpenRecordBody(image + offset, recordSize)) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(image + offset, image + end);
}

std::optional<ImageEntry> ReadEntry(const std::uint8_t* image, std::size_t size, std::size_t directoryEnd,
                                    std::size_t at) {
    // The reader advances through the fields, so these calls must stay in directory order, the
    // reserved one included.
    ByteReader fields(image + at, EntrySize);
    const auto type = fields.U32();
    const auto id = fields.I16();
    const auto reserved = fields.U16();
    const auto language = fields.I32();
    const auto nameOffset = fields.U32();
    const auto recordOffset = fields.U32();
    const auto recordSize = fields.U32();
    if (!type || !id || !reserved || !language || !nameOffset || !recordOffset || !recordSize ||
        *reserved != 0) {
        return std::nullopt;
    }
    auto name = ReadName(image, size, directoryEnd, *nameOffset);
    auto record = ReadRecord(image, size, directoryEnd, *recordOffset, *recordSize);
    if (!name || !record) {
        return std::nullopt;
    }
    return ImageEntry{SwapBytes(*type), *id, *language, std::move(*name), std::move(*record)};
}

// The entry count, once the header has been checked against the image's size.
std::optional<std::uint32_t> ReadHeader(const std::uint8_t* image, std::size_t size) {
    if (size < HeaderSize || std::memcmp(image, ImageMagic, sizeof ImageMagic) != 0) {
        return std::nullopt;
    }
    ByteReader header(image + 4, HeaderSize - 4);
    const auto version = header.U16();
    const auto reserved = header.U16();
    const auto count = header.U32();
    const auto totalSize = header.U32();
    if (!version || !reserved || !count || !totalSize) {
        return std::nullopt;
    }
    // Three entries end at 16 + 3 * 24 = 88. The count is widened first, since a large one times
    // 24 does not fit 32 bits.
    const std::uint64_t directoryEnd = HeaderSize + static_cast<std::uint64_t>(*count) * EntrySize;
    // The stored total must equal the given size exactly, which refuses both a truncated image and
    // one with bytes added behind it.
    if (*version != ImageVersion || *reserved != 0 || *totalSize != size || directoryEnd > size) {
        return std::nullopt;
    }
    return count;
}

} // namespace

std::optional<std::vector<ImageEntry>> ParseResourceImage(const void* data, std::size_t size) {
    if (data == nullptr) {
        return std::nullopt;
    }
    const auto* image = static_cast<const std::uint8_t*>(data);
    const auto count = ReadHeader(image, size);
    if (!count) {
        return std::nullopt;
    }
    // ReadHeader has already shown that this value does not exceed size, so it can be computed
    // again in std::size_t.
    const std::size_t directoryEnd = HeaderSize + EntrySize * *count;
    std::vector<ImageEntry> entries;
    std::set<EntryKey> keys;
    for (std::uint32_t i = 0; i < *count; ++i) {
        auto entry = ReadEntry(image, size, directoryEnd, HeaderSize + EntrySize * i);
        if (!entry || !keys.insert(KeyOf(*entry)).second) {
            return std::nullopt;
        }
        entries.push_back(std::move(*entry));
    }
    return entries;
}

} // namespace RS
