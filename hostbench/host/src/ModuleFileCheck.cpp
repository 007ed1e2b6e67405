#include "ElfFile.hpp"

#include <Bench/Module.hpp>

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

} // namespace

std::optional<std::string> ModuleFileProblem(const std::filesystem::path& path) {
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

} // namespace Bench
