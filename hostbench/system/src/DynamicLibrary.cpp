#include "Platform.hpp"

#include <Bench/DynamicLibrary.hpp>

namespace Bench {

DynamicLibrary::DynamicLibrary(const std::filesystem::path& path) {
    // Both systems search their library path for a bare name; the host loads exactly the file it was given.
    const std::filesystem::path file = path.has_parent_path() ? path : std::filesystem::path(".") / path;
    std::string why;
    handle = Platform::OpenLibrary(file, why);
    if (handle == nullptr)
        throw LibraryError(why.empty() ? "unknown reason" : why);
}

DynamicLibrary::~DynamicLibrary() {
    Platform::CloseLibrary(handle);
}

void* DynamicLibrary::Symbol(const char* name) const {
    return Platform::LibrarySymbol(handle, name);
}

std::optional<std::filesystem::path> DynamicLibrary::FileHolding(const void* address) {
    return Platform::FileHolding(address);
}

} // namespace Bench
