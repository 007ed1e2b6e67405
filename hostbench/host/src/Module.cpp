#include <Bench/Module.hpp>
#include <Bench/Utf8Path.hpp>

#include <Bench/Quoted.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace Bench {

namespace {

std::string Quote(const std::filesystem::path& path) {
    return Quoted(Utf8(path));
}

std::string Hex32(UInt32 value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

} // namespace

// Throws LibraryError.
ModuleLibrary::ModuleLibrary(const std::filesystem::path& path) : path(path), loaded(path) {}

std::unique_ptr<ModuleLibrary> ModuleLibrary::Open(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        throw ModuleError("cannot load module " + Quote(path) + ": no such file");
    if (!std::filesystem::is_regular_file(path, error))
        throw ModuleError("cannot load module " + Quote(path) + ": not a file");
    if (const auto problem = ModuleFileProblem(path))
        throw ModuleError("cannot load module " + Quote(path) + ": " + *problem);
    std::unique_ptr<ModuleLibrary> library;
    try {
        library.reset(new ModuleLibrary(path));
    } catch (const LibraryError& error) {
        throw ModuleError("cannot load module " + Quote(path) + ": not a loadable module (" + error.what() +
                          ")");
    }
    library->getExported =
        reinterpret_cast<API_GetExportedFuncAddrsProc*>(library->loaded.Symbol(API_GetExportedFuncAddrsName));
    if (library->getExported == nullptr)
        throw ModuleError("module " + Quote(path) + " does not export " + API_GetExportedFuncAddrsName);
    library->setImported =
        reinterpret_cast<API_SetImportedFuncAddrsProc*>(library->loaded.Symbol(API_SetImportedFuncAddrsName));
    if (library->setImported == nullptr)
        throw ModuleError("module " + Quote(path) + " does not export " + API_SetImportedFuncAddrsName);
    return library;
}

ModuleLibrary::~ModuleLibrary() = default;

void ModuleLibrary::CheckEntryTable(const API_EntryTable& table) const {
    if (table.interfaceStamp != API_InterfaceStamp)
        throw ModuleError("module " + Quote(path) + " has interface stamp " + Hex32(table.interfaceStamp) +
                          ", the host needs " + Hex32(API_InterfaceStamp));
    if (table.buildStamp != API_BuildStamp)
        throw ModuleError("module " + Quote(path) + " has build stamp " + std::to_string(table.buildStamp) +
                          ", the host needs " + std::to_string(API_BuildStamp));
    // The order decides which gap is reported: with both initialize and releaseAddOn null, the
    // error names only Initialize.
    const struct {
        bool present;
        const char* name;
    } entries[] = {
        {table.describeAddOn != nullptr, "DescribeAddOn"},
        {table.registerInterface != nullptr, "RegisterInterface"},
        {table.initialize != nullptr, "Initialize"},
        {table.releaseAddOn != nullptr, "ReleaseAddOn"},
    };
    for (const auto& entry : entries) {
        if (!entry.present)
            throw ModuleError("module " + Quote(path) + " gives no " + entry.name + " entry point");
    }
}

namespace {

template <class Pointer>
std::string PointerField(const char* name, Pointer pointer, UInt8 pattern) {
    unsigned char bytes[sizeof pointer];
    std::memcpy(bytes, &pointer, sizeof pointer);
    // With pattern 0xAA, a pointer whose bytes are all 0xAA counts as untouched. Pattern 0 is left
    // out because such a pointer cannot be told from null, which is tested first below.
    const bool asFilled = pattern != 0 && std::all_of(std::begin(bytes), std::end(bytes),
                                                      [pattern](unsigned char b) { return b == pattern; });
    return std::string(name) + (pointer == nullptr ? " null"
                                : asFilled         ? " left as the host filled it"
                                                   : " set");
}

} // namespace

std::vector<std::string> DescribeEntryTable(const API_EntryTable& table, UInt8 pattern) {
    // Counts elements, while sizeof below gives bytes, so the subtraction relies on one-byte
    // elements: 61 zeros out of 64 read as "3 of them not 0".
    const auto zero =
        static_cast<std::size_t>(std::count(std::begin(table.reserved), std::end(table.reserved), UInt8{0}));
    const std::size_t reserved = sizeof table.reserved;
    return {
        "interfaceStamp " + Hex32(table.interfaceStamp),
        "filler1 " + Hex32(table.filler1),
        PointerField("describeAddOn", table.describeAddOn, pattern),
        PointerField("registerInterface", table.registerInterface, pattern),
        PointerField("initialize", table.initialize, pattern),
        PointerField("releaseAddOn", table.releaseAddOn, pattern),
        "buildStamp " + std::to_string(table.buildStamp),
        "reserved: " + std::to_string(reserved) + " bytes, " +
            (zero == reserved ? std::string("all 0") : std::to_string(reserved - zero) + " of them not 0"),
    };
}

} // namespace Bench
