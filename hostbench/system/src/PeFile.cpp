#include <Bench/ModuleFile.hpp>
#include <Bench/PeFile.hpp>
#include <Bench/Utf8Path.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <system_error>
#include <variant>

namespace Bench {

namespace {

constexpr std::uint16_t MachineX86_64 = 0x8664;
constexpr std::uint16_t Pe32Magic = 0x10B;
constexpr std::uint16_t Pe32PlusMagic = 0x20B;
constexpr std::uint16_t DllFlag = 0x2000;
constexpr std::uint64_t DosHeaderSize = 64;
constexpr std::uint64_t CoffHeaderSize = 20;
constexpr std::uint64_t SectionHeaderSize = 40;
constexpr std::uint64_t ExportDirectorySize = 40;
// A name longer than this is no symbol name but a damaged table.
constexpr std::uint64_t LongestName = 4096;

std::uint16_t U16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

std::uint32_t U32(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(U16(bytes, at)) | static_cast<std::uint32_t>(U16(bytes, at + 2)) << 16;
}

std::string Hex16(std::uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
    return text;
}

std::string Bytes(std::uint64_t count) {
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

// Ranges of a file, each read only when it lies wholly within it.
class FileBytes {
public:
    explicit FileBytes(const std::filesystem::path& path) : in(path, std::ios::binary) {
        std::error_code error;
        size = std::filesystem::file_size(path, error);
        if (error)
            size = 0;
    }

    std::uint64_t Size() const { return size; }
    bool Within(std::uint64_t offset, std::uint64_t count) const {
        return offset <= size && count <= size - offset;
    }
    std::optional<std::string> Read(std::uint64_t offset, std::uint64_t count) {
        if (!in || !Within(offset, count))
            return std::nullopt;
        std::string bytes(count, '\0');
        in.seekg(static_cast<std::streamoff>(offset));
        if (!in.read(bytes.data(), static_cast<std::streamsize>(count))) {
            in.clear();
            return std::nullopt;
        }
        return bytes;
    }

private:
    std::ifstream in;
    std::uint64_t size = 0;
};

struct Section {
    std::string name;
    std::uint32_t virtualAddress = 0;
    std::uint32_t virtualSize = 0;
    std::uint32_t rawSize = 0;
    std::uint32_t rawOffset = 0;
};

struct Headers {
    std::uint16_t machine = 0;
    std::uint16_t characteristics = 0;
    std::uint16_t magic = 0;
    std::uint32_t exportRva = 0; // 0: no export directory
    std::vector<Section> sections;
};

// Why the headers cannot be read: the file is of another kind, or it ends inside them.
struct HeaderFault {
    bool notPe;
    std::string why;
};

HeaderFault CutShort(const std::string& part, std::uint64_t end, std::uint64_t size) {
    return {false, part + " ends at byte " + std::to_string(end) + ", beyond the file's " + Bytes(size)};
}

// The export directory's address, from the optional header of either width.
std::uint32_t ExportRva(const std::string& optional, std::uint16_t magic) {
    const std::size_t countAt = magic == Pe32PlusMagic ? 108 : 92;
    const std::size_t directoriesAt = countAt + 4;
    if (optional.size() < directoriesAt + 8 || U32(optional, countAt) == 0)
        return 0;
    return U32(optional, directoriesAt);
}

std::vector<Section> ParseSections(const std::string& table) {
    std::vector<Section> sections;
    for (std::size_t at = 0; at + SectionHeaderSize <= table.size(); at += SectionHeaderSize) {
        Section section;
        section.name = table.substr(at, 8);
        section.name.erase(std::find(section.name.begin(), section.name.end(), '\0'), section.name.end());
        section.virtualSize = U32(table, at + 8);
        section.virtualAddress = U32(table, at + 12);
        section.rawSize = U32(table, at + 16);
        section.rawOffset = U32(table, at + 20);
        sections.push_back(std::move(section));
    }
    return sections;
}

std::variant<Headers, HeaderFault> ReadHeaders(FileBytes& file) {
    const std::uint64_t size = file.Size();
    const auto magic = file.Read(0, 2);
    if (!magic || *magic != "MZ")
        return HeaderFault{true, "it does not begin with \"MZ\""};
    const auto dos = file.Read(0, DosHeaderSize);
    if (!dos)
        return CutShort("its DOS header", DosHeaderSize, size);
    const std::uint64_t peAt = U32(*dos, 0x3C);
    const auto signature = file.Read(peAt, 4);
    if (!signature)
        return CutShort("its PE header at byte " + std::to_string(peAt), peAt + 4, size);
    if (*signature != std::string("PE\0\0", 4))
        return HeaderFault{true, "no PE header at byte " + std::to_string(peAt) + " (an MS-DOS program)"};
    const auto coff = file.Read(peAt + 4, CoffHeaderSize);
    if (!coff)
        return CutShort("its COFF header", peAt + 4 + CoffHeaderSize, size);
    const std::uint64_t optionalAt = peAt + 4 + CoffHeaderSize;
    const std::uint16_t optionalSize = U16(*coff, 16);
    const auto optional = file.Read(optionalAt, optionalSize);
    if (!optional || optionalSize < 2)
        return CutShort("its optional header", optionalAt + std::max<std::uint16_t>(optionalSize, 2), size);
    const std::uint64_t tableAt = optionalAt + optionalSize;
    const std::uint64_t tableSize = U16(*coff, 2) * SectionHeaderSize;
    const auto table = file.Read(tableAt, tableSize);
    if (!table)
        return CutShort("its section table", tableAt + tableSize, size);
    Headers headers;
    headers.machine = U16(*coff, 0);
    headers.characteristics = U16(*coff, 18);
    headers.magic = U16(*optional, 0);
    headers.exportRva = ExportRva(*optional, headers.magic);
    headers.sections = ParseSections(*table);
    return headers;
}

std::string MachineName(std::uint16_t machine) {
    switch (machine) {
    case 0x014C:
        return "x86 (32-bit)";
    case 0x01C4:
        return "ARM (32-bit)";
    case 0xAA64:
        return "ARM64";
    default:
        return "machine " + Hex16(machine);
    }
}

// Nothing for a PE32+ DLL for x86-64; else why the host cannot load it, in parentheses' words.
std::optional<std::string> KindProblem(const Headers& headers) {
    if (headers.magic == Pe32Magic)
        return "a 32-bit module (PE32): the host loads only 64-bit modules (PE32+)";
    if (headers.magic != Pe32PlusMagic)
        return "not a PE file: its optional header has the unknown magic " + Hex16(headers.magic);
    if (headers.machine != MachineX86_64)
        return "a module for " + MachineName(headers.machine) + ": the host runs on x86-64";
    if ((headers.characteristics & DllFlag) == 0)
        return "a program, not a DLL";
    return std::nullopt;
}

// Where the byte at `rva` lies in the file, when a section holds it there.
std::optional<std::uint64_t> FileOffset(const Headers& headers, std::uint32_t rva) {
    for (const Section& section : headers.sections) {
        if (rva >= section.virtualAddress && rva - section.virtualAddress < section.rawSize)
            return std::uint64_t{section.rawOffset} + (rva - section.virtualAddress);
    }
    return std::nullopt;
}

// The NUL-terminated name at `rva`, when it lies wholly in the file.
std::optional<std::string> NameAt(FileBytes& file, const Headers& headers, std::uint32_t rva) {
    const auto offset = FileOffset(headers, rva);
    if (!offset)
        return std::nullopt;
    const std::uint64_t available = std::min(LongestName, file.Size() - std::min(file.Size(), *offset));
    const auto bytes = file.Read(*offset, available);
    if (!bytes)
        return std::nullopt;
    const std::size_t end = bytes->find('\0');
    if (end == std::string::npos)
        return std::nullopt;
    return bytes->substr(0, end);
}

ModuleError ExportsError(const std::filesystem::path& path, const std::string& why) {
    return ModuleError("cannot read the exports of \"" + Utf8(path) + "\": " + why);
}

} // namespace

std::optional<std::string> PeModuleProblem(const std::filesystem::path& path) {
    FileBytes file(path);
    const auto read = ReadHeaders(file);
    if (const auto* fault = std::get_if<HeaderFault>(&read))
        return fault->notPe ? "not a loadable module (not a PE file: " + fault->why + ")"
                            : "the file is cut short or damaged: " + fault->why;
    const Headers& headers = std::get<Headers>(read);
    if (const auto kind = KindProblem(headers))
        return "not a loadable module (" + *kind + ")";
    for (std::size_t index = 0; index < headers.sections.size(); ++index) {
        const Section& section = headers.sections[index];
        // The loader maps every section's raw data from the file: one reaching past the end cannot be mapped.
        if (!file.Within(section.rawOffset, section.rawSize))
            return "the file is cut short or damaged: section " + std::to_string(index) + " (" +
                   section.name + ") ends at byte " +
                   std::to_string(std::uint64_t{section.rawOffset} + section.rawSize) +
                   ", beyond the file's " + Bytes(file.Size());
    }
    return std::nullopt;
}

std::vector<std::string> PeExports(const std::filesystem::path& path) {
    FileBytes file(path);
    const auto read = ReadHeaders(file);
    if (const auto* fault = std::get_if<HeaderFault>(&read))
        throw ExportsError(path, fault->notPe ? "not a PE file" : "the file is cut short or damaged");
    const Headers& headers = std::get<Headers>(read);
    std::vector<std::string> names;
    if (headers.exportRva == 0)
        return names;
    const auto directoryAt = FileOffset(headers, headers.exportRva);
    const auto directory = directoryAt ? file.Read(*directoryAt, ExportDirectorySize) : std::nullopt;
    if (!directory)
        throw ExportsError(path, "its export directory lies outside the file");
    const std::uint32_t count = U32(*directory, 24);
    const auto tableAt = FileOffset(headers, U32(*directory, 32));
    const auto table = count == 0 ? std::optional<std::string>("")
                       : tableAt  ? file.Read(*tableAt, std::uint64_t{count} * 4)
                                  : std::nullopt;
    if (!table)
        throw ExportsError(path, "its table of exported names lies outside the file");
    for (std::uint32_t index = 0; index < count; ++index) {
        const auto name = NameAt(file, headers, U32(*table, std::size_t{index} * 4));
        if (!name)
            throw ExportsError(path, "exported name " + std::to_string(index) + " lies outside the file");
        names.push_back(*name);
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

} // namespace Bench
