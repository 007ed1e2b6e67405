/*
 * Lists the names a module file exports by reading its ELF dynamic symbol tables, without loading
 * the module. Each section of that type is walked symbol by symbol, IsExported filters the
 * symbols, and the names come back sorted and without duplicates.
 */
#include "ElfFile.hpp"

#include <Bench/Module.hpp>

#include <algorithm>

namespace Bench {

namespace {

// A symbol that another module can bind to: defined here, global or weak, visible.
bool IsExported(const GElf_Sym& symbol) {
    const unsigned binding = GELF_ST_BIND(symbol.st_info);
    return symbol.st_shndx != SHN_UNDEF && (binding == STB_GLOBAL || binding == STB_WEAK) &&
           GELF_ST_VISIBILITY(symbol.st_other) == STV_DEFAULT && symbol.st_name != 0;
}

} // namespace

std::vector<std::string> ModuleExports(const std::filesystem::path& path) {
    const ElfFile file(path);
    if (!file.IsElf())
        throw ModuleError("cannot read the exports of \"" + path.string() + "\": not an ELF file");
    std::vector<std::string> names;
    for (Elf_Scn* section = elf_nextscn(file.Handle(), nullptr); section != nullptr;
         section = elf_nextscn(file.Handle(), section)) {
        GElf_Shdr header;
        // An entry size of 0 is skipped because the symbol count below divides by it.
        if (gelf_getshdr(section, &header) == nullptr || header.sh_type != SHT_DYNSYM ||
            header.sh_entsize == 0)
            continue;
        Elf_Data* data = elf_getdata(section, nullptr);
        const std::size_t count = data != nullptr ? header.sh_size / header.sh_entsize : 0;
        for (std::size_t index = 0; index < count; ++index) {
            GElf_Sym symbol;
            // An unreadable symbol is passed over, so one bad entry does not end the listing.
            if (gelf_getsym(data, static_cast<int>(index), &symbol) == nullptr || !IsExported(symbol))
                continue;
            if (const char* name = elf_strptr(file.Handle(), header.sh_link, symbol.st_name))
                names.emplace_back(name);
        }
    }
    // std::unique drops only equal neighbours, so the sort must come first.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

} // namespace Bench
