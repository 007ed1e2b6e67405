// The Win32 side of the bench's seam (Platform.hpp): LoadLibraryExW, the PE reader, the CRT's locale and
// floating-point control, the Toolhelp snapshot.
#include "Platform.hpp"

#include <Bench/CaseFolding.hpp>
#include <Bench/ModuleFile.hpp>
#include <Bench/PeFile.hpp>
#include <Bench/ProcessResources.hpp>
#include <Bench/ProgramStart.hpp>

#include <climits>
#include <clocale>
#include <cstdio>
#include <vector>

#include <float.h>
#include <malloc.h>
#include <windows.h>
// After windows.h, which they need.
#include <shellapi.h>
#include <tlhelp32.h>

namespace Bench {

namespace {

std::string Utf8FromWide(const wchar_t* text, std::size_t length) {
    if (length == 0)
        return {};
    const int wide = static_cast<int>(length);
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, wide, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, wide, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

// The system's words for an error code, on one line: "The specified module could not be found (error 126)".
std::string SystemMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD flags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    DWORD length = FormatMessageW(flags, nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                  reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0)
        length = FormatMessageW(flags, nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = length != 0 ? Utf8FromWide(buffer, length) : "unknown error";
    LocalFree(buffer);
    // The system's texts end in a full stop and a line break, and some name the file as "%1".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.'))
        text.pop_back();
    if (const std::size_t insert = text.find("%1"); insert != std::string::npos)
        text.replace(insert, 2, "the file");
    return text + " (error " + std::to_string(code) + ")";
}

std::string Hex(std::uintptr_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// The handle `which` of GetStdHandle, as a comparable text.
ProcessState::Setting StandardHandle(const char* what, DWORD which) {
    return {what, Hex(reinterpret_cast<std::uintptr_t>(GetStdHandle(which))), false};
}

// The file of a loaded module (null: the program's own).
std::optional<std::filesystem::path> ModuleFile(HMODULE module) {
    std::wstring name(MAX_PATH, L'\0');
    while (true) {
        const DWORD length = GetModuleFileNameW(module, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0)
            return std::nullopt;
        if (length < name.size())
            return std::filesystem::path(name.substr(0, length));
        name.resize(name.size() * 2);
    }
}

// The handles this process holds. GetProcessHandleCount knows; where it answers 0 (as wine 8 does), which no
// running process could, the handle values themselves are probed. Handle values are multiples of 4 and a new
// handle takes the lowest free one, so the probe goes up from 4 until a long run of values names nothing.
// (The system's table of handles, SystemHandleInformation, would say it at once, but wine 8's server crashes
// answering it while another process's table is empty, as a process's is while it starts.)
std::int64_t OpenHandles() {
    DWORD count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &count) && count > 0)
        return count;
    constexpr std::uintptr_t Step = 4;
    constexpr std::uintptr_t EmptyRunThatEnds = 1024;
    std::int64_t open = 0;
    std::uintptr_t empty = 0;
    for (std::uintptr_t value = Step; empty < EmptyRunThatEnds; value += Step) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
            ++open;
            empty = 0;
        } else {
            ++empty;
        }
    }
    return open;
}

} // namespace

void* Platform::OpenLibrary(const std::filesystem::path& file, std::string& why) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    // The libraries the module needs come from its own folder first, then the system's; no box asks the
    // user to insert a disk or find a missing library.
    DWORD oldMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
    HMODULE handle = LoadLibraryExW((error ? file : absolute).c_str(), nullptr,
                                    LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    const DWORD code = GetLastError();
    SetThreadErrorMode(oldMode, nullptr);
    if (handle == nullptr)
        why = SystemMessage(code);
    return reinterpret_cast<void*>(handle);
}

void* Platform::LibrarySymbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

void Platform::CloseLibrary(void* handle) {
    FreeLibrary(static_cast<HMODULE>(handle));
}

std::optional<std::filesystem::path> Platform::FileHolding(const void* address) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<const wchar_t*>(address), &module))
        return std::nullopt;
    return ModuleFile(module);
}

std::vector<ProcessState::Setting> Platform::ProcessSettings() {
    const char* locale = std::setlocale(LC_ALL, nullptr);
    return {
        {"the locale", locale != nullptr ? locale : "", true},
        {"the thread's locale", Hex(GetThreadLocale()), true},
        StandardHandle("the standard input handle", STD_INPUT_HANDLE),
        StandardHandle("the standard output handle", STD_OUTPUT_HANDLE),
        StandardHandle("the standard error handle", STD_ERROR_HANDLE),
    };
}

std::vector<std::string> Platform::EnvironmentEntries() {
    std::vector<std::string> entries;
    wchar_t* block = GetEnvironmentStringsW();
    if (block == nullptr)
        return entries;
    for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1)
        entries.push_back(Utf8FromWide(entry, wcslen(entry)));
    FreeEnvironmentStringsW(block);
    return entries;
}

int Platform::TrappingExceptions() {
    // A set bit of _MCW_EM masks its exception: the trapping ones are the clear bits.
    return static_cast<int>(~_controlfp(0, 0) & _MCW_EM);
}

void Platform::SetTrappingExceptions(int exceptions) {
    _controlfp(~static_cast<unsigned>(exceptions) & _MCW_EM, _MCW_EM);
}

std::optional<std::string> ModuleFileProblem(const std::filesystem::path& path) {
    return PeModuleProblem(path);
}

std::vector<std::string> ModuleExports(const std::filesystem::path& path) {
    return PeExports(path);
}

ProcessResources ProcessResources::Measure() {
    ProcessResources resources;
    _HEAPINFO entry{};
    while (_heapwalk(&entry) == _HEAPOK) {
        if (entry._useflag == _USEDENTRY)
            resources.heapBytes += static_cast<std::int64_t>(entry._size);
    }
    resources.openFiles = OpenHandles();
    const DWORD self = GetCurrentProcessId();
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPTHREAD, self);
    if (snapshot == INVALID_HANDLE_VALUE)
        return resources;
    MODULEENTRY32W module{};
    module.dwSize = sizeof module;
    for (BOOL more = Module32FirstW(snapshot, &module); more; more = Module32NextW(snapshot, &module))
        ++resources.mappedRegions;
    THREADENTRY32 thread{};
    thread.dwSize = sizeof thread;
    for (BOOL more = Thread32First(snapshot, &thread); more; more = Thread32Next(snapshot, &thread))
        resources.threads += thread.th32OwnerProcessID == self ? 1 : 0;
    CloseHandle(snapshot);
    return resources;
}

const char* ProcessResources::OpenFilesName() {
    return "open handles";
}

const char* ProcessResources::MappedRegionsName() {
    return "loaded modules";
}

std::u16string FoldCase(const char16_t* text, std::size_t length) {
    if (length == 0 || length > INT_MAX)
        return std::u16string(text, length);
    // The invariant upper-case table is the one CompareStringOrdinal ignores case with; one unit for one.
    std::u16string folded(length, u'\0');
    const int written =
        LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, reinterpret_cast<const wchar_t*>(text),
                      static_cast<int>(length), reinterpret_cast<wchar_t*>(folded.data()),
                      static_cast<int>(folded.size()), nullptr, nullptr, 0);
    if (written <= 0)
        return std::u16string(text, length);
    folded.resize(static_cast<std::size_t>(written));
    return folded;
}

std::size_t AvailableProcessors() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0)
        return 1;
    return static_cast<std::size_t>(__builtin_popcountll(process));
}

std::vector<std::string> StartProgram(int argc, char** argv) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetConsoleOutputCP(CP_UTF8);
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr)
        return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    for (int index = 0; index < count; ++index)
        arguments.push_back(Utf8FromWide(wide[index], wcslen(wide[index])));
    LocalFree(wide);
    return arguments;
}

std::optional<std::filesystem::path> ProgramFile() {
    return ModuleFile(nullptr);
}

} // namespace Bench
