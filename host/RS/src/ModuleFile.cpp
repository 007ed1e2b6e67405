#include "ModuleFile.hpp"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <unistd.h>

namespace RS {

namespace {

// The loader reports the program itself under the name it was started with, which may be empty or
// relative to a directory the process has left; the kernel knows the real file.
std::optional<std::string> ProgramPath() {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return std::nullopt;
    }
    return std::string(path, static_cast<std::size_t>(length));
}

std::string Absolute(const char* path) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path, nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string(path);
}

} // namespace

std::optional<std::string> ModuleFilePathOf(GSInstance instance) {
    if (instance == nullptr) {
        return std::nullopt;
    }
    Dl_info info{};
    if (::dladdr(instance, &info) == 0 || info.dli_fname == nullptr) {
        return std::nullopt;
    }
    if (info.dli_fname[0] == '\0') {
        return ProgramPath();
    }
    return Absolute(info.dli_fname);
}

} // namespace RS
