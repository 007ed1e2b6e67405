#include "ElfModuleFile.hpp"
#include "ElfFile.hpp"

#include <Bench/ModuleFile.hpp>
#include <Bench/Utf8Path.hpp>

#include <algorithm>
#include <system_error>

namespace Bench {

namespace {

std::string Bytes(std::uint64_t count) {
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

// Whether [offset, offset + size) lies within a file of `fileSize` bytes, without overflowing.
bool WithinFile(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize) {
    return offset <= fileSize && size <= fileSize - offset;
}

// A symbol that another module can bind to: defined here, global or weak, visible.
bool IsExported(const GElf_Sym& symbol) {
    const unsigned binding = GELF_ST_BIND(symbol.st_info);
    return symbol.st_shndx != SHN_UNDEF && (binding == STB_GLOBAL || binding == STB_WEAK) &&
           GELF_ST_VISIBILITY(symbol.st_other) == STV_DEFAULT && symbol.st_name != 0;
}

} // namespace

std::optional<std::string> ElfModuleProblem(const std::filesystem::path& path) {
    std::error_code error;
    const std::uint64_t fileSize = std::filesystem::file_size(path, error);
    if (error)
        return "cannot read the file (" + error.message() + ")";
    const ElfFile file(path);
    if (!file.IsElf())
        return std::nullopt; // not ELF at all: the loader says so in its own words
    GElf_Ehdr header;
    std::size_t segmentCount = 0;
    if (gelf_getehdr(file.Handle(), &header) == nullptr || elf_getphdrnum(file.Handle(), &segmentCount) != 0)
        return "the file is cut short or damaged: its ELF header cannot be read";
    const std::uint64_t tableSize = static_cast<std::uint64_t>(segmentCount) * header.e_phentsize;
    if (!WithinFile(header.e_phoff, tableSize, fileSize))
        return "the file is cut short or damaged: its segment table ends at byte " +
               std::to_string(header.e_phoff + tableSize) + ", beyond the file's " + Bytes(fileSize);
    for (std::size_t index = 0; index < segmentCount; ++index) {
        GElf_Phdr segment;
        if (gelf_getphdr(file.Handle(), static_cast<int>(index), &segment) == nullptr)
            return "the file is cut short or damaged: segment " + std::to_string(index) + " cannot be read";
        // Mapping a segment that reaches past the end of the file would fault when the loader touches it.
        if (!WithinFile(segment.p_offset, segment.p_filesz, fileSize))
            return "the file is cut short or damaged: segment " + std::to_string(index) + " ends at byte " +
                   std::to_string(segment.p_offset + segment.p_filesz) + ", beyond the file's " +
                   Bytes(fileSize);
    }
    return std::nullopt;
}

std::vector<std::string> ElfExports(const std::filesystem::path& path) {
    const ElfFile file(path);
    if (!file.IsElf())
        throw ModuleError("cannot read the exports of \"" + Utf8(path) + "\": not an ELF file");
    std::vector<std::string> names;
    for (Elf_Scn* section = elf_nextscn(file.Handle(), nullptr); section != nullptr;
         section = elf_nextscn(file.Handle(), section)) {
        GElf_Shdr header;
        if (gelf_getshdr(section, &header) == nullptr || header.sh_type != SHT_DYNSYM ||
            header.sh_entsize == 0)
            continue;
        Elf_Data* data = elf_getdata(section, nullptr);
        const std::size_t count = data != nullptr ? header.sh_size / header.sh_entsize : 0;
        for (std::size_t index = 0; index < count; ++index) {
            GElf_Sym symbol;
            if (gelf_getsym(data, static_cast<int>(index), &symbol) == nullptr || !IsExported(symbol))
                continue;
            if (const char* name = elf_strptr(file.Handle(), header.sh_link, symbol.st_name))
                names.emplace_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

} // namespace Bench
