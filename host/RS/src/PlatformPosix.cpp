// The resource manager on Linux and other POSIX systems: files through their descriptors, modules through
// the dynamic loader, and a module's resource image in its file's ELF section.
#include "Platform.hpp"

#include "ImageLoading.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace RS::Platform {

Outcome<OpenFile> OpenForReading(const std::string& path) {
    // Not blocking: a path that names a pipe must fail below, not wait for a writer.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        const int error = errno;
        return Outcome<OpenFile>::Refusal(error == ENOENT
                                              ? std::string("no such file")
                                              : "cannot open it (" + std::string(std::strerror(error)) + ")");
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return Outcome<OpenFile>::Refusal("not a regular file");
    }
    return OpenFile{descriptor, static_cast<std::uint64_t>(status.st_size)};
}

bool ReadAt(std::intptr_t handle, std::uint64_t offset, std::uint8_t* into, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got =
            ::pread(static_cast<int>(handle), into + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

void Close(std::intptr_t handle) noexcept {
    ::close(static_cast<int>(handle));
}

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

std::optional<std::string> ModuleFilePath(GSInstance address) {
    if (address == nullptr) {
        return std::nullopt;
    }
    Dl_info info{};
    if (::dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
        return std::nullopt;
    }
    if (info.dli_fname[0] == '\0') {
        return ProgramPath();
    }
    return Absolute(info.dli_fname);
}

// An ELF module's section is not loaded with it: it is read from the module's file.
std::optional<std::vector<std::uint8_t>> ModuleResourceImage(GSInstance address) {
    const auto path = ModuleFilePath(address);
    if (!path) {
        return std::nullopt;
    }
    auto image = ReadImageBytes(*path);
    return image ? std::optional(std::move(*image)) : std::nullopt;
}

} // namespace RS::Platform
