// A dynamic library loaded from one file, as the host loads an add-on: dlopen(RTLD_NOW | RTLD_LOCAL) on
// POSIX, LoadLibraryExW on Windows, where the library's own folder is searched first for the libraries it
// needs.
//
// Threads: any thread may use a library; loading and unloading run the library's static initialisation and
// destruction on the calling thread.
#pragma once

#include <Bench/Error.hpp>

#include <filesystem>
#include <optional>
#include <string>

namespace Bench {

// The system's refusal to load a file, in its own words (dlerror, FormatMessageW), on one line.
class LibraryError : public Error {
public:
    using Error::Error;
};

class DynamicLibrary {
public:
    // Loads exactly the file at `path`: a bare name is taken from the current folder, never searched for on
    // the system's library path. Throws LibraryError with the system's reason.
    explicit DynamicLibrary(const std::filesystem::path& path);
    // Unloads: the library's static destruction runs once no other handle to it is left.
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // The address of the exported symbol `name`, or null when the library exports none of that name.
    void* Symbol(const char* name) const;

    // The file of the loaded library or program that holds `address`, or nothing when none does.
    static std::optional<std::filesystem::path> FileHolding(const void* address);

private:
    void* handle;
};

} // namespace Bench
