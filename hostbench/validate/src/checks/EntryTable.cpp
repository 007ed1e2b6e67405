/*
 * Judges a module's entry table in two ways. One function reads a table that was already filled
 * and checks stamps, entry points, filler and reserved bytes in that order; the other has the
 * module fill a second table between guard bytes and looks for changes outside it. Both return
 * nothing when all is well, else a text on the first thing found.
 */
#include "EntryTable.hpp"

#include <Bench/DynamicLibrary.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace Validate {

namespace {

// Whether `address` lies in the file `module` (by the dynamic loader's own account).
bool InModule(const void* address, const std::filesystem::path& module) {
    // The comparison is by file, not by spelling, so two paths to one file match. An error makes
    // it false, and the address then counts as outside the module.
    const auto file = Bench::DynamicLibrary::FileHolding(address);
    std::error_code error;
    return file && std::filesystem::equivalent(*file, module, error);
}

std::string Byte(UInt8 value) {
    constexpr char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[value >> 4] + digits[value & 0xF];
}

} // namespace

std::string Joined(const std::vector<std::string>& names, std::size_t most) {
    std::string joined;
    // Five names with `most` 2 give "a, b and 3 more".
    for (std::size_t i = 0; i < names.size() && i < most; ++i)
        joined += (i == 0 ? "" : ", ") + names[i];
    if (names.size() > most)
        joined += " and " + std::to_string(names.size() - most) + " more";
    return joined;
}

std::optional<std::string> WrongInEntryTable(const API_EntryTable& table, const std::filesystem::path& module,
                                             UInt8 pattern) {
    if (table.interfaceStamp != API_InterfaceStamp || table.buildStamp != API_BuildStamp)
        return std::string("the stamps are not the host's");
    const std::pair<const char*, const void*> entries[] = {
        {"DescribeAddOn", reinterpret_cast<const void*>(table.describeAddOn)},
        {"RegisterInterface", reinterpret_cast<const void*>(table.registerInterface)},
        {"Initialize", reinterpret_cast<const void*>(table.initialize)},
        {"ReleaseAddOn", reinterpret_cast<const void*>(table.releaseAddOn)}};
    // Null is tested first, so the loader is never asked about it.
    for (const auto& [name, entry] : entries)
        if (entry == nullptr || !InModule(entry, module))
            return std::string("the entry for ") + name + " is not a function of the module";
    if (table.filler1 != 0)
        return "the filler after the interface stamp holds " + std::to_string(table.filler1) + ", not 0";
    const auto nonZero =
        std::find_if(std::begin(table.reserved), std::end(table.reserved), [](UInt8 b) { return b != 0; });
    // A byte equal to `pattern` is reported as left untouched, any other as written by the module.
    // The pattern must not be 0, or untouched bytes would pass as cleared.
    if (nonZero != std::end(table.reserved))
        return "reserved byte " + std::to_string(nonZero - std::begin(table.reserved)) + " holds " +
               Byte(*nonZero) +
               (*nonZero == pattern ? ", as the host filled it: the module left it" : ", not 0");
    return std::nullopt;
}

std::optional<std::string> WrittenBeyondEntryTable(const std::filesystem::path& module) {
    // The module is loaded: this takes one more handle to it, and the same code.
    std::unique_ptr<Bench::DynamicLibrary> library;
    try {
        library = std::make_unique<Bench::DynamicLibrary>(module);
    } catch (const Bench::LibraryError& error) {
        return std::string("the loaded module cannot be found again: ") + error.what();
    }
    // `library` must outlive the call through this pointer, as its handle helps keep the code
    // loaded.
    auto* fill =
        reinterpret_cast<API_GetExportedFuncAddrsProc*>(library->Symbol(API_GetExportedFuncAddrsName));
    if (fill == nullptr)
        return std::string("the module has no GetExportedFuncAddrs");
    constexpr std::size_t Guard = 64;
    constexpr UInt8 GuardByte = 0x5C;
    // The table starts 64 bytes in, which keeps the alignment the block was given.
    alignas(API_EntryTable) std::array<UInt8, Guard + sizeof(API_EntryTable) + Guard> block;
    block.fill(GuardByte);
    fill(reinterpret_cast<API_EntryTable*>(block.data() + Guard));
    for (std::size_t i = 0; i < block.size(); ++i) {
        if (i >= Guard && i < Guard + sizeof(API_EntryTable))
            continue;
        // The scan goes upwards, so in front of the table it meets the farthest changed byte
        // first: index 60 gives "4 bytes before". Behind it, index 184 is byte 120, the first past
        // the table.
        if (block[i] != GuardByte)
            return i < Guard
                       ? "GetExportedFuncAddrs wrote " + std::to_string(Guard - i) + " bytes before the table"
                       : "GetExportedFuncAddrs wrote past the table's 120 bytes, at byte " +
                             std::to_string(i - Guard);
    }
    return std::nullopt;
}

} // namespace Validate
