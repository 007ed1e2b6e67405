/*
 * Opens a module through the dynamic loader and resolves its two exports during construction, so a
 * finished object holds an open handle and two non-null entry points until its destructor closes
 * the handle.
 */
#include "ModuleFile.hpp"

#include <dlfcn.h>
#include <stdexcept>
#include <string>

namespace Benchmarks {

namespace {

std::string LoaderError() {
    const char* error = dlerror();
    return error != nullptr ? error : "unknown reason";
}

} // namespace

ModuleFile::ModuleFile(const std::filesystem::path& path)
    : handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (handle == nullptr)
        throw std::runtime_error("cannot load the module " + path.string() + ": " + LoaderError());
    getExported =
        reinterpret_cast<API_GetExportedFuncAddrsProc*>(dlsym(handle, API_GetExportedFuncAddrsName));
    setImported =
        reinterpret_cast<API_SetImportedFuncAddrsProc*>(dlsym(handle, API_SetImportedFuncAddrsName));
    if (getExported == nullptr || setImported == nullptr) {
        // The destructor does not run when the constructor throws, so the handle is closed here.
        dlclose(handle);
        throw std::runtime_error("the module " + path.string() + " lacks its exports");
    }
}

ModuleFile::~ModuleFile() {
    dlclose(handle);
}

} // namespace Benchmarks
