#include "ElfSection.hpp"

#include "ByteReader.hpp"

#include <cstring>

namespace RS {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t ElfMagic[4] = {0x7F, 'E', 'L', 'F'};
constexpr std::size_t ClassByte = 4, DataByte = 5;
constexpr std::uint8_t Class64 = 2, LittleEndian = 1;
constexpr std::uint64_t ExtendedIndex = 0xFFFF; // SHN_XINDEX: the real value is kept in section 0
constexpr std::uint32_t NoBitsType = 8;         // SHT_NOBITS: a section without bytes in the file
constexpr std::size_t ElfHeaderSize = 64;
constexpr std::size_t SectionHeaderSize = 64;

struct SectionHeader {
    std::uint32_t name;
    std::uint32_t type;
    std::uint64_t offset;
    std::uint64_t size;
    std::uint32_t link;
};

// `at` is the header's position inside `table`, which the caller has read whole.
SectionHeader SectionHeaderAt(const Bytes& table, std::size_t at) {
    return {static_cast<std::uint32_t>(LoadLittleEndian(table, at + 0, 4)),
            static_cast<std::uint32_t>(LoadLittleEndian(table, at + 4, 4)),
            LoadLittleEndian(table, at + 24, 8), LoadLittleEndian(table, at + 32, 8),
            static_cast<std::uint32_t>(LoadLittleEndian(table, at + 40, 4))};
}

struct SectionTable {
    Bytes headers;
    std::uint64_t count;
    std::uint64_t namesIndex;
};

// Reads the section header table. Counts that do not fit the 16-bit header fields are kept in section 0,
// as the ELF format prescribes for very large files.
Outcome<SectionTable> ReadSectionTable(const ReadOnlyFile& file, const Bytes& elfHeader) {
    const std::uint64_t tableOffset = LoadLittleEndian(elfHeader, 0x28, 8);
    const std::uint64_t entrySize = LoadLittleEndian(elfHeader, 0x3A, 2);
    std::uint64_t count = LoadLittleEndian(elfHeader, 0x3C, 2);
    std::uint64_t namesIndex = LoadLittleEndian(elfHeader, 0x3E, 2);
    if (tableOffset == 0) {
        return Outcome<SectionTable>::Refusal("it has no section table");
    }
    if (entrySize != SectionHeaderSize) {
        return Outcome<SectionTable>::Refusal("damaged: its section headers are not 64 bytes long");
    }
    if (count == 0 || namesIndex == ExtendedIndex) {
        const auto first = file.ReadAt(tableOffset, SectionHeaderSize);
        if (!first) {
            return Outcome<SectionTable>::Refusal(std::string(CutShort) +
                                                  "its section table lies outside the file");
        }
        const SectionHeader zero = SectionHeaderAt(*first, 0);
        count = count == 0 ? zero.size : count;
        namesIndex = namesIndex == ExtendedIndex ? zero.link : namesIndex;
    }
    if (count == 0 || count > file.Size() / SectionHeaderSize) {
        return Outcome<SectionTable>::Refusal(std::string(CutShort) +
                                              "its section table lies outside the file");
    }
    if (namesIndex >= count) {
        return Outcome<SectionTable>::Refusal("damaged: its section names are in a section it does not have");
    }
    auto headers = file.ReadAt(tableOffset, count * SectionHeaderSize);
    if (!headers) {
        return Outcome<SectionTable>::Refusal(std::string(CutShort) +
                                              "its section table lies outside the file");
    }
    return SectionTable{std::move(*headers), count, namesIndex};
}

bool NameMatches(const Bytes& names, std::uint32_t offset, std::string_view wanted) {
    if (offset >= names.size()) {
        return false;
    }
    const std::size_t room = names.size() - offset;
    const void* nul = std::memchr(names.data() + offset, 0, room);
    if (nul == nullptr) {
        return false;
    }
    const auto length =
        static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - (names.data() + offset));
    return std::string_view(reinterpret_cast<const char*>(names.data() + offset), length) == wanted;
}

// The one section called `name`, from a table whose names have been read.
Outcome<SectionHeader> FindSection(const SectionTable& table, const Bytes& names, std::string_view name) {
    std::optional<SectionHeader> found;
    for (std::uint64_t i = 0; i < table.count; ++i) {
        const SectionHeader section = SectionHeaderAt(table.headers, i * SectionHeaderSize);
        if (NameMatches(names, section.name, name)) {
            if (found) {
                // Which one is meant cannot be told.
                return Outcome<SectionHeader>::Refusal("it has two sections " + std::string(name));
            }
            found = section;
        }
    }
    if (!found) {
        return Outcome<SectionHeader>::Refusal("it has no section " + std::string(name));
    }
    return *found;
}

} // namespace

bool IsElfFile(const ReadOnlyFile& file) {
    const auto magic = file.ReadAt(0, sizeof ElfMagic);
    return magic && std::memcmp(magic->data(), ElfMagic, sizeof ElfMagic) == 0;
}

Outcome<Bytes> ReadElfSection(const ReadOnlyFile& file, std::string_view name) {
    const auto elfHeader = file.ReadAt(0, ElfHeaderSize);
    if (!elfHeader || std::memcmp(elfHeader->data(), ElfMagic, sizeof ElfMagic) != 0) {
        return Outcome<Bytes>::Refusal(std::string(CutShort) + "its ELF header is incomplete");
    }
    if ((*elfHeader)[ClassByte] != Class64 || (*elfHeader)[DataByte] != LittleEndian) {
        return Outcome<Bytes>::Refusal("not a 64-bit little-endian ELF file, which a module of the host is");
    }
    const auto table = ReadSectionTable(file, *elfHeader);
    if (!table) {
        return Outcome<Bytes>::Refusal(table);
    }
    const SectionHeader namesSection = SectionHeaderAt(table->headers, table->namesIndex * SectionHeaderSize);
    const auto names =
        namesSection.type == NoBitsType ? std::nullopt : file.ReadAt(namesSection.offset, namesSection.size);
    if (!names) {
        return Outcome<Bytes>::Refusal(std::string(CutShort) + "its section names lie outside the file");
    }
    const auto section = FindSection(*table, *names, name);
    if (!section) {
        return Outcome<Bytes>::Refusal(section);
    }
    if (section->type == NoBitsType) {
        return Outcome<Bytes>::Refusal("its section " + std::string(name) + " holds no bytes of the file");
    }
    auto contents = file.ReadAt(section->offset, section->size);
    if (!contents) {
        return Outcome<Bytes>::Refusal(std::string(CutShort) + "its section " + std::string(name) +
                                       " lies outside the file");
    }
    return std::move(*contents);
}

} // namespace RS
