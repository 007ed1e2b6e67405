// What the tests need of the system they run on: which one it is (for the few expectations in which the
// systems' own services differ; docs/platforms.md lists them), loading a library, a pipe nobody writes to,
// and running a program. The one place where a test asks which system it runs on.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// Exports a function of a test's own library, so that the test finds it by name.
#if defined(_WIN32)
#define TEST_EXPORT extern "C" __declspec(dllexport)
#else
#define TEST_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace TestPlatform {

#if defined(_WIN32)
constexpr bool IsWindows = true;
#else
constexpr bool IsWindows = false;
#endif

// A locale other than "C" that the C library knows, for a module that changes it: Windows names its
// locales after the language and the code page.
constexpr const char* OtherLocale = IsWindows ? "German_Germany.1252" : "C.UTF-8";

// Sets the environment variable `name` to a copy of `value` (Windows has no setenv; putenv would keep a
// pointer to the text, which dangles once a module that set it is unloaded).
inline void SetEnvironment(const char* name, const char* value) {
#if defined(_WIN32)
    _putenv_s(name, value);
#else
    setenv(name, value, 1);
#endif
}

// Removes the environment variable `name` (Windows has no unsetenv: an empty value removes it there).
inline void UnsetEnvironment(const char* name) {
#if defined(_WIN32)
    _putenv_s(name, "");
#else
    unsetenv(name);
#endif
}

// A path from UTF-8 text, which the system takes in its own encoding (UTF-16 on Windows).
inline std::filesystem::path Path(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// A path as UTF-8 text, the form the host's interfaces take.
inline std::string Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A library loaded for the length of a test.
class Library {
public:
    explicit Library(const std::filesystem::path& path) {
#if defined(_WIN32)
        handle = ::LoadLibraryW(path.c_str());
#else
        handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    ~Library() {
        if (handle != nullptr) {
#if defined(_WIN32)
            ::FreeLibrary(static_cast<HMODULE>(handle));
#else
            ::dlclose(handle);
#endif
        }
    }

    bool IsLoaded() const {
        return handle != nullptr;
    }
    const void* Symbol(const char* name) const {
        if (handle == nullptr) {
            return nullptr;
        }
#if defined(_WIN32)
        return reinterpret_cast<const void*>(::GetProcAddress(static_cast<HMODULE>(handle), name));
#else
        return ::dlsym(handle, name);
#endif
    }

private:
    void* handle = nullptr;
};

// A named pipe that nobody writes to, for as long as the object lives: opening it for reading must not wait.
class Pipe {
public:
    explicit Pipe(const std::string& name) {
#if defined(_WIN32)
        path = "\\\\.\\pipe\\" + name;
        handle = ::CreateNamedPipeA(path.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
#else
        path = std::filesystem::temp_directory_path().string() + "/" + name;
        ::unlink(path.c_str());
        ::mkfifo(path.c_str(), 0600);
#endif
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    ~Pipe() {
#if defined(_WIN32)
        ::CloseHandle(handle);
#else
        ::unlink(path.c_str());
#endif
    }

    const std::string& Path() const {
        return path;
    }

private:
    std::string path;
#if defined(_WIN32)
    HANDLE handle = INVALID_HANDLE_VALUE;
#endif
};

struct ProgramResult {
    int exitCode;       // -1 when the program did not end by itself
    std::string output; // its standard output and standard error
};

// Runs the program with the arguments, as the system's shell is told to, and collects what it writes.
inline ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
#if defined(_WIN32)
    // cmd.exe takes the whole line in one more pair of quotes; no argument of the tests holds a quote.
    std::string command = "\"\"" + program + "\"";
    for (const std::string& argument : arguments) {
        command += " \"" + argument + "\"";
    }
    command += " 2>&1\"";
    // Text mode: the line ends a program writes come back as "\n".
    FILE* pipe = ::_popen(command.c_str(), "r");
#else
    const auto quoted = [](const std::string& text) {
        std::string result = "'";
        for (const char c : text) {
            result += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        return result + "'";
    };
    std::string command = quoted(program);
    for (const std::string& argument : arguments) {
        command += " " + quoted(argument);
    }
    command += " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
#endif
    if (pipe == nullptr) {
        return {-1, "the program could not be started"};
    }
    std::string output;
    char chunk[512];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
        output.append(chunk, got);
    }
#if defined(_WIN32)
    return {::_pclose(pipe), output};
#else
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
#endif
}

} // namespace TestPlatform
