// A module file loaded as the host loads it: the dynamic loader maps it (its static initialisation runs),
// then its two exports are looked up by name. Unloaded when this object goes (its static destruction runs).
#pragma once

#include <ACAPI/ACAPI.hpp>

#include <filesystem>

namespace Benchmarks {

class ModuleFile {
public:
    // Throws std::runtime_error naming the file and the loader's reason.
    explicit ModuleFile(const std::filesystem::path& path);
    ~ModuleFile();
    ModuleFile(const ModuleFile&) = delete;
    ModuleFile& operator=(const ModuleFile&) = delete;

    API_GetExportedFuncAddrsProc* GetExportedFuncAddrs() const { return getExported; }
    API_SetImportedFuncAddrsProc* SetImportedFuncAddrs() const { return setImported; }

private:
    void* handle;
    API_GetExportedFuncAddrsProc* getExported = nullptr;
    API_SetImportedFuncAddrsProc* setImported = nullptr;
};

} // namespace Benchmarks
