// The Windows side of what ProcessWideState holds: what the Windows API and the C run-time say of the
// process and of the calling thread. Only what can be read back as it was set is here; what the system keeps
// no reading of (a console control handler, vectored exception handlers, timer queues) or a validator's child
// does not have (a console: its mode and code pages) is not.
#include "ProcessWideState.hpp"

#include <Bench/Quoted.hpp>
#include <Bench/Utf8Path.hpp>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <io.h>
#include <windows.h>

namespace Validate {

namespace {

std::string Hex(unsigned long long value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llX", value);
    return text;
}

// The system's UTF-16 text as UTF-8, the way a path becomes it.
std::string Utf8(const wchar_t* text, std::size_t length) {
    return Bench::Utf8(std::filesystem::path(std::wstring(text, length)));
}

std::string DllDirectory() {
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD length = GetDllDirectoryW(MAX_PATH + 1, folder);
    return length == 0 ? "none" : Bench::Quoted(Utf8(folder, length));
}

std::string ProcessProcessors() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
        return "unknown";
    return Hex(process);
}

std::string ShutdownOrder() {
    DWORD level = 0;
    DWORD flags = 0;
    if (!GetProcessShutdownParameters(&level, &flags))
        return "unknown";
    return "level " + Hex(level) + ", flags " + Hex(flags);
}

// The system gives the filter only in exchange for another: put back at once.
std::string ExceptionFilter() {
    const LPTOP_LEVEL_EXCEPTION_FILTER filter = SetUnhandledExceptionFilter(nullptr);
    SetUnhandledExceptionFilter(filter);
    return AddressText(reinterpret_cast<const void*>(filter));
}

// Text or binary, as the C run-time translates a standard stream; the mode is read by setting one.
std::string TranslationMode(int fd) {
    const int mode = _setmode(fd, _O_TEXT);
    if (mode == -1)
        return "closed";
    _setmode(fd, mode);
    return Hex(static_cast<unsigned>(mode));
}

std::string ThreadProcessors() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
        return "unknown";
    // The thread's mask comes back only when another is set: the process's, then the thread's own again.
    const DWORD_PTR own = SetThreadAffinityMask(GetCurrentThread(), process);
    if (own == 0)
        return "unknown";
    SetThreadAffinityMask(GetCurrentThread(), own);
    return Hex(own);
}

std::string StackGuarantee() {
    ULONG bytes = 0; // 0 asks without changing
    if (!SetThreadStackGuarantee(&bytes))
        return "unknown";
    return std::to_string(bytes) + " bytes";
}

// Windows 10's thread description, looked up by name: older systems and their headers have none.
std::string ThreadDescription() {
    using Reader = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    const auto read = reinterpret_cast<Reader>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
    PWSTR description = nullptr;
    if (read == nullptr || FAILED(read(GetCurrentThread(), &description)))
        return "unknown";
    const std::string text = Bench::Quoted(Utf8(description, wcslen(description)));
    LocalFree(description);
    return text;
}

} // namespace

std::vector<ProcessWideState::Facet> ProcessWideState::SystemFacets() {
    return {
        {"the error mode", Hex(GetErrorMode())},
        {"the DLL directory", DllDirectory()},
        {"the priority class", Hex(GetPriorityClass(GetCurrentProcess()))},
        {"the process's processors", ProcessProcessors()},
        {"the shutdown order", ShutdownOrder()},
        {"the unhandled-exception filter", ExceptionFilter()},
        {"standard input's translation mode", TranslationMode(0)},
        {"standard output's translation mode", TranslationMode(1)},
        {"standard error's translation mode", TranslationMode(2)},
        {"the calling thread's priority", std::to_string(GetThreadPriority(GetCurrentThread()))},
        {"the calling thread's processors", ThreadProcessors()},
        {"the calling thread's error mode", Hex(GetThreadErrorMode())},
        {"the calling thread's stack guarantee", StackGuarantee()},
        {"the calling thread's description", ThreadDescription()},
    };
}

} // namespace Validate
