// A module file opened for libelf, and closed again on every path.
#pragma once

#include <fcntl.h>
#include <gelf.h>
#include <unistd.h>

#include <filesystem>

namespace Bench {

class ElfFile {
public:
    explicit ElfFile(const std::filesystem::path& path)
        : descriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (descriptor >= 0 && elf_version(EV_CURRENT) != EV_NONE)
            elf = elf_begin(descriptor, ELF_C_READ, nullptr);
    }
    ~ElfFile() {
        if (elf != nullptr)
            elf_end(elf);
        if (descriptor >= 0)
            close(descriptor);
    }
    ElfFile(const ElfFile&) = delete;
    ElfFile& operator=(const ElfFile&) = delete;

    // Null when the file cannot be opened or libelf cannot read it.
    Elf* Handle() const { return elf; }
    bool IsElf() const { return elf != nullptr && elf_kind(elf) == ELF_K_ELF; }

private:
    int descriptor;
    Elf* elf = nullptr;
};

} // namespace Bench
