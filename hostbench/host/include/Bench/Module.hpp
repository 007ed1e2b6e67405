// The module file as the host loads it: as a dynamic library (<Bench/DynamicLibrary.hpp>), then the two
// exports by name.
//
// Failures are one ModuleError each, whose text is the one line the CLI prints:
//   cannot load module "x.apx": no such file
//   cannot load module "notes.txt": not a loadable module (… invalid ELF header)
//   cannot load module "x.apx": the file is cut short or damaged: segment 0 ends at byte 13552, beyond …
//   cannot load module "x.apx": not a loadable module (a 32-bit module (PE32): …)      (Windows)
//   module "x.apx" does not export SetImportedFuncAddrs
//   module "x.apx" has interface stamp 0x00000001, the host needs 0x001B0001
//   module "x.apx" has build stamp 26000, the host needs 27000
//   module "x.apx" gives no Initialize entry point
#pragma once

#include <ACAPI/ACAPI.hpp>
#include <Bench/DynamicLibrary.hpp>
#include <Bench/ModuleFile.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Bench {

class ModuleLibrary {
public:
    // Loads the file and finds both exports; throws ModuleError. The module's static initialisation runs
    // here.
    static std::unique_ptr<ModuleLibrary> Open(const std::filesystem::path& path);
    // Unloads: the module's static destruction runs here.
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    const std::filesystem::path& Path() const { return path; }
    API_GetExportedFuncAddrsProc* GetExportedFuncAddrs() const { return getExported; }
    API_SetImportedFuncAddrsProc* SetImportedFuncAddrs() const { return setImported; }

    // Throws ModuleError when the entry table that GetExportedFuncAddrs filled has a wrong stamp or lacks an
    // entry point.
    void CheckEntryTable(const API_EntryTable& table) const;

private:
    explicit ModuleLibrary(const std::filesystem::path& path);

    std::filesystem::path path;
    DynamicLibrary loaded;
    API_GetExportedFuncAddrsProc* getExported = nullptr;
    API_SetImportedFuncAddrsProc* setImported = nullptr;
};

// The entry table field by field, one line each, as the host reads it after GetExportedFuncAddrs filled a
// table that the host had filled with the byte `pattern`: "interfaceStamp 0x001B0001", "describeAddOn set"
// (or "null", or "left as the host filled it"), ..., "reserved: 76 bytes, all 0".
std::vector<std::string> DescribeEntryTable(const API_EntryTable& table, UInt8 pattern);

} // namespace Bench
