#include "PeResource.hpp"

#include "ByteReader.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace RS {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t AmdMachine = 0x8664;
constexpr std::uint16_t Pe32Magic = 0x10B, Pe32PlusMagic = 0x20B;
constexpr std::size_t CoffHeaderSize = 20, SectionHeaderSize = 40, SymbolSize = 18;
constexpr std::size_t DataDirectoriesAt = 112; // in a PE32+ optional header
constexpr std::uint32_t ResourceDirectoryIndex = 2;
constexpr std::uint32_t HighBit = 0x80000000u;

// The fields this reader reads are 16 or 32 bits wide.
std::uint32_t Load(const Bytes& bytes, std::size_t at, std::size_t width) {
    return static_cast<std::uint32_t>(LoadLittleEndian(bytes, at, width));
}

// Where the bytes of a range of relative virtual addresses lie in the file.
struct Section {
    std::uint32_t address;
    std::uint32_t virtualSize;
    std::uint32_t rawSize;
    std::uint32_t rawOffset;
};

class PeImage {
public:
    PeImage(const ReadOnlyFile& file, std::vector<Section> sections)
        : file(file), sections(std::move(sections)) {}

    // The `size` bytes at relative virtual address `address`; std::nullopt when they do not all lie in the
    // file bytes of one section.
    std::optional<Bytes> ReadAtAddress(std::uint32_t address, std::uint32_t size) const {
        for (const Section& section : sections) {
            const std::uint64_t offset = static_cast<std::uint64_t>(address) - section.address;
            if (address >= section.address && offset + size <= section.rawSize &&
                offset + size <= std::max(section.virtualSize, section.rawSize)) {
                return file.ReadAt(section.rawOffset + offset, size);
            }
        }
        return std::nullopt;
    }

private:
    const ReadOnlyFile& file;
    std::vector<Section> sections;
};

struct Headers {
    std::vector<Section> sections;
    std::uint32_t resourceAddress;
    std::uint32_t resourceSize;
};

Outcome<Headers> ReadHeaders(const ReadOnlyFile& file) {
    const auto dos = file.ReadAt(0, 0x40);
    if (!dos) {
        return Outcome<Headers>::Refusal(std::string(CutShort) + "its DOS header is incomplete");
    }
    const std::uint32_t peAt = Load(*dos, 0x3C, 4);
    const auto coff = file.ReadAt(peAt, 4 + CoffHeaderSize);
    if (!coff) {
        return Outcome<Headers>::Refusal(std::string(CutShort) + "its PE header lies outside the file");
    }
    if (std::memcmp(coff->data(), "PE\0\0", 4) != 0) {
        return Outcome<Headers>::Refusal("an MZ file without a PE header: not a Windows module");
    }
    const auto machine = static_cast<std::uint16_t>(Load(*coff, 4, 2));
    const std::uint32_t sectionCount = Load(*coff, 6, 2);
    const std::uint32_t optionalSize = Load(*coff, 20, 2);
    const std::uint64_t optionalAt = std::uint64_t{peAt} + 4 + CoffHeaderSize;
    const auto magic = file.ReadAt(optionalAt, 2);
    if (!magic) {
        return Outcome<Headers>::Refusal(std::string(CutShort) + "its optional header lies outside the file");
    }
    const auto kind = static_cast<std::uint16_t>(Load(*magic, 0, 2));
    if (kind == Pe32Magic) {
        return Outcome<Headers>::Refusal("a 32-bit (PE32) module; the host loads 64-bit (PE32+) ones");
    }
    if (kind != Pe32PlusMagic) {
        return Outcome<Headers>::Refusal("damaged: its optional header is neither PE32 nor PE32+");
    }
    if (machine != AmdMachine) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%04X", machine);
        return Outcome<Headers>::Refusal(std::string("built for another processor (machine ") + hex +
                                         "); the host loads x64 modules (machine 0x8664)");
    }
    const auto optional = file.ReadAt(optionalAt, optionalSize);
    const auto table =
        file.ReadAt(optionalAt + optionalSize, std::uint64_t{sectionCount} * SectionHeaderSize);
    if (!optional || !table) {
        return Outcome<Headers>::Refusal(std::string(CutShort) + "its section table lies outside the file");
    }
    const std::size_t resourceEntry = DataDirectoriesAt + 8 * ResourceDirectoryIndex;
    if (optionalSize < resourceEntry + 8 ||
        Load(*optional, DataDirectoriesAt - 4, 4) <= ResourceDirectoryIndex) {
        return Outcome<Headers>::Refusal("it carries no resources");
    }
    Headers headers{{}, Load(*optional, resourceEntry, 4), Load(*optional, resourceEntry + 4, 4)};
    if (headers.resourceAddress == 0 || headers.resourceSize == 0) {
        return Outcome<Headers>::Refusal("it carries no resources");
    }
    for (std::uint32_t i = 0; i < sectionCount; ++i) {
        const std::size_t at = i * SectionHeaderSize;
        const Section section{Load(*table, at + 12, 4), Load(*table, at + 8, 4), Load(*table, at + 16, 4),
                              Load(*table, at + 20, 4)};
        // The system's loader maps every section whole: a file that ends inside one is cut short.
        const std::uint64_t end = std::uint64_t{section.rawOffset} + section.rawSize;
        if (end > file.Size()) {
            return Outcome<Headers>::Refusal(std::string(CutShort) + "its section " + std::to_string(i + 1) +
                                             " ends at byte " + std::to_string(end) + ", beyond the file's " +
                                             std::to_string(file.Size()) + " bytes");
        }
        headers.sections.push_back(section);
    }
    // The symbol table and its strings (the long section names) follow the sections.
    const std::uint64_t symbolsAt = Load(*coff, 12, 4);
    const std::uint64_t symbolsEnd = symbolsAt + std::uint64_t{Load(*coff, 16, 4)} * SymbolSize;
    const auto stringsSize = symbolsAt == 0 ? std::optional<Bytes>(Bytes(4, 0)) : file.ReadAt(symbolsEnd, 4);
    if (!stringsSize || (symbolsAt != 0 && symbolsEnd + Load(*stringsSize, 0, 4) > file.Size())) {
        return Outcome<Headers>::Refusal(std::string(CutShort) + "its symbol table lies outside the file");
    }
    return headers;
}

// One level of the resource directory, read from the directory's bytes.
class ResourceDirectory {
public:
    explicit ResourceDirectory(Bytes bytes) : bytes(std::move(bytes)) {}

    // The entry that `matches` picks at the table at `tableAt`: its OffsetToData field, or std::nullopt
    // when none matches or the table does not lie in the directory.
    template <class Match>
    std::optional<std::uint32_t> Find(std::uint32_t tableAt, Match matches) const {
        if (!Holds(tableAt, 16)) {
            return std::nullopt;
        }
        const std::uint32_t count = Load(bytes, tableAt + 12, 2) + Load(bytes, tableAt + 14, 2);
        if (!Holds(tableAt + 16, std::uint64_t{count} * 8)) {
            return std::nullopt;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t entry = tableAt + 16 + 8 * i;
            if (matches(Load(bytes, entry, 4))) {
                return Load(bytes, entry + 4, 4);
            }
        }
        return std::nullopt;
    }

    // Whether the entry's name field names the string `wanted`, ASCII case aside.
    bool NameIs(std::uint32_t field, std::u16string_view wanted) const {
        const std::uint32_t at = field & ~HighBit;
        if ((field & HighBit) == 0 || !Holds(at, 2)) {
            return false;
        }
        const std::uint32_t length = Load(bytes, at, 2);
        if (length != wanted.size() || !Holds(at + 2, std::uint64_t{length} * 2)) {
            return false;
        }
        for (std::uint32_t i = 0; i < length; ++i) {
            if (Upper(static_cast<char16_t>(Load(bytes, at + 2 + 2 * i, 2))) != Upper(wanted[i])) {
                return false;
            }
        }
        return true;
    }

    // The data entry at `at`: the resource's address and size.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> DataEntry(std::uint32_t at) const {
        if (!Holds(at, 16)) {
            return std::nullopt;
        }
        return std::pair(Load(bytes, at, 4), Load(bytes, at + 4, 4));
    }

private:
    bool Holds(std::uint64_t at, std::uint64_t size) const {
        return at <= bytes.size() && size <= bytes.size() - at;
    }
    static char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

    Bytes bytes;
};

// A resource name for a message; the names RS looks for are ASCII.
std::string Ascii(std::u16string_view text) {
    std::string ascii;
    for (const char16_t c : text) {
        ascii += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return ascii;
}

} // namespace

bool IsPeFile(const ReadOnlyFile& file) {
    const auto magic = file.ReadAt(0, 2);
    return magic && (*magic)[0] == 'M' && (*magic)[1] == 'Z';
}

Outcome<Bytes> ReadPeResource(const ReadOnlyFile& file, std::uint16_t type, std::u16string_view name) {
    const auto headers = ReadHeaders(file);
    if (!headers) {
        return Outcome<Bytes>::Refusal(headers);
    }
    const PeImage image(file, headers->sections);
    auto directoryBytes = image.ReadAtAddress(headers->resourceAddress, headers->resourceSize);
    if (!directoryBytes) {
        return Outcome<Bytes>::Refusal(std::string(CutShort) +
                                       "its resources lie outside its sections or the file");
    }
    const ResourceDirectory directory(std::move(*directoryBytes));
    const std::string wanted = "it carries no resource " + Ascii(name) + " of type " + std::to_string(type);
    // Three levels, type, name and the first language: each level's entry points at the next level's table,
    // the last one's at the data entry. The walk goes down three steps, so no directory can make it go round.
    auto byType = directory.Find(0, [type](std::uint32_t field) { return field == type; });
    auto byName = byType && (*byType & HighBit) != 0
                      ? directory.Find(*byType & ~HighBit,
                                       [&](std::uint32_t field) { return directory.NameIs(field, name); })
                      : std::nullopt;
    auto byLanguage = byName && (*byName & HighBit) != 0
                          ? directory.Find(*byName & ~HighBit, [](std::uint32_t) { return true; })
                          : std::nullopt;
    if (!byLanguage || (*byLanguage & HighBit) != 0) {
        return Outcome<Bytes>::Refusal(wanted);
    }
    const auto data = directory.DataEntry(*byLanguage);
    auto contents = data ? image.ReadAtAddress(data->first, data->second) : std::nullopt;
    if (!contents) {
        return Outcome<Bytes>::Refusal(std::string(CutShort) + "its resource " + Ascii(name) +
                                       " lies outside its sections or the file");
    }
    return std::move(*contents);
}

} // namespace RS
