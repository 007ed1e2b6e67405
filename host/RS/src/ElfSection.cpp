/*
 * Looks up a section by name in a 64-bit little-endian ELF file and returns its bytes.
 * ReadElfSection checks the file header, has ReadSectionTable load the section headers into one
 * buffer, reads the string section that holds the names, then compares them one by one. Numbers
 * are assembled from bytes at fixed offsets, so neither host byte order nor alignment matters.
 * File access goes through ReadAt, whose empty result ends the lookup with std::nullopt.
 */
#include "ElfSection.hpp"

#include <cstring>
#include <elf.h>

namespace RS {

namespace {

constexpr std::size_t ElfHeaderSize = 64;
constexpr std::size_t SectionHeaderSize = 64;

// Bytes 34 12 with width 2 give 0x1234. The caller keeps at + width inside the vector, and width
// is at most 8.
std::uint64_t LoadLittleEndian(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        // The cast comes before the shift because a byte promotes to int, which cannot be shifted
        // by 32 or more.
        value |= static_cast<std::uint64_t>(bytes[at + i]) << (8 * i);
    }
    return value;
}

struct SectionHeader {
    std::uint32_t name;
    std::uint32_t type;
    std::uint64_t offset;
    std::uint64_t size;
    std::uint32_t link;
};

// `at` is the header's position inside `table`, which the caller has read whole.
SectionHeader SectionHeaderAt(const std::vector<std::uint8_t>& table, std::size_t at) {
    // Flags and address, at bytes 8 to 23, are skipped because the lookup needs neither.
    return {static_cast<std::uint32_t>(LoadLittleEndian(table, at + 0, 4)),
            static_cast<std::uint32_t>(LoadLittleEndian(table, at + 4, 4)),
            LoadLittleEndian(table, at + 24, 8), LoadLittleEndian(table, at + 32, 8),
            static_cast<std::uint32_t>(LoadLittleEndian(table, at + 40, 4))};
}

struct SectionTable {
    std::vector<std::uint8_t> headers;
    std::uint64_t count;
    std::uint64_t namesIndex;
};

// Reads the section header table. Counts that do not fit the 16-bit header fields are kept in section 0,
// as the ELF format prescribes for very large files.
std::optional<SectionTable> ReadSectionTable(const ReadOnlyFile& file,
                                             const std::vector<std::uint8_t>& elfHeader) {
    const std::uint64_t tableOffset = LoadLittleEndian(elfHeader, 0x28, 8);
    const std::uint64_t entrySize = LoadLittleEndian(elfHeader, 0x3A, 2);
    std::uint64_t count = LoadLittleEndian(elfHeader, 0x3C, 2);
    std::uint64_t namesIndex = LoadLittleEndian(elfHeader, 0x3E, 2);
    // The fixed 64-byte stride is used for indexing below, so a table with another entry size is
    // refused.
    if (tableOffset == 0 || entrySize != SectionHeaderSize) {
        return std::nullopt;
    }
    // Section 0 is read on its own because the table's length is not yet known. The two fields are
    // replaced independently: a count of 0 takes section 0's size, and an index of SHN_XINDEX
    // takes its link.
    if (count == 0 || namesIndex == SHN_XINDEX) {
        const auto first = file.ReadAt(tableOffset, SectionHeaderSize);
        if (!first) {
            return std::nullopt;
        }
        const SectionHeader zero = SectionHeaderAt(*first, 0);
        count = count == 0 ? zero.size : count;
        namesIndex = namesIndex == SHN_XINDEX ? zero.link : namesIndex;
    }
    // The division bounds count before it is multiplied: a count of 2^58 times 64 would wrap to 0
    // and read an empty table. The index check keeps the names header inside the buffer.
    if (count == 0 || count > file.Size() / SectionHeaderSize || namesIndex >= count) {
        return std::nullopt;
    }
    auto headers = file.ReadAt(tableOffset, count * SectionHeaderSize);
    if (!headers) {
        return std::nullopt;
    }
    return SectionTable{std::move(*headers), count, namesIndex};
}

std::optional<std::vector<std::uint8_t>> ReadSectionContents(const ReadOnlyFile& file,
                                                             const SectionHeader& section) {
    // Such a section has a size but no bytes in the file, so reading at its offset would return
    // unrelated data.
    if (section.type == SHT_NOBITS) {
        return std::nullopt;
    }
    return file.ReadAt(section.offset, section.size);
}

bool NameMatches(const std::vector<std::uint8_t>& names, std::uint32_t offset, std::string_view wanted) {
    if (offset >= names.size()) {
        return false;
    }
    // The search for the NUL is limited to what is left of the names section, so an unterminated
    // last name counts as no match.
    const std::size_t room = names.size() - offset;
    const void* nul = std::memchr(names.data() + offset, 0, room);
    if (nul == nullptr) {
        return false;
    }
    const auto length =
        static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - (names.data() + offset));
    return std::string_view(reinterpret_cast<const char*>(names.data() + offset), length) == wanted;
}

} // namespace

bool IsElfFile(const ReadOnlyFile& file) {
    const auto magic = file.ReadAt(0, SELFMAG);
    return magic && std::memcmp(magic->data(), ELFMAG, SELFMAG) == 0;
}

std::optional<std::vector<std::uint8_t>> ReadElfSection(const ReadOnlyFile& file, std::string_view name) {
    const auto elfHeader = file.ReadAt(0, ElfHeaderSize);
    // The class and byte order must match before any other field is read, since the offsets used
    // for the table hold for the 64-bit layout.
    if (!elfHeader || std::memcmp(elfHeader->data(), ELFMAG, SELFMAG) != 0 ||
        (*elfHeader)[EI_CLASS] != ELFCLASS64 || (*elfHeader)[EI_DATA] != ELFDATA2LSB) {
        return std::nullopt;
    }
    const auto table = ReadSectionTable(file, *elfHeader);
    if (!table) {
        return std::nullopt;
    }
    const auto names =
        ReadSectionContents(file, SectionHeaderAt(table->headers, table->namesIndex * SectionHeaderSize));
    if (!names) {
        return std::nullopt;
    }
    std::optional<SectionHeader> found;
    // The loop does not stop at the first match, because a second one must turn the result into
    // std::nullopt.
    for (std::uint64_t i = 0; i < table->count; ++i) {
        const SectionHeader section = SectionHeaderAt(table->headers, i * SectionHeaderSize);
        if (NameMatches(*names, section.name, name)) {
            if (found) {
                return std::nullopt; // two sections of that name: which one is meant cannot be told
            }
            found = section;
        }
    }
    return found ? ReadSectionContents(file, *found) : std::nullopt;
}

} // namespace RS
