// The Windows side of CrashWatch.hpp: the unhandled-exception filter, which sees an access violation or
// any other exception that nobody handles before the process ends with its code, and the C run-time's
// signal for abort(), which ends a process without an exception.
#include "CrashWatch.hpp"

#include <csignal>
#include <cstring>
#include <windows.h>

namespace Cli {

namespace {

constexpr const char* Crashed = ": the module crashed while the line ran (";

std::atomic<CrashPlace*> watched = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;

// Nothing that may need the heap, which the crash may have broken.
void Write(const char* text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
}

void Tell(const char* how) {
    const CrashPlace* place = watched;
    if (place != nullptr && place->watching)
        for (const char* part : {static_cast<const char*>(place->text), Crashed, how, ")\n"})
            Write(part);
}

LONG WINAPI OnException(EXCEPTION_POINTERS* exception) {
    char how[] = "exception 0x00000000";
    const DWORD code = exception->ExceptionRecord->ExceptionCode;
    for (int digit = 0; digit < 8; ++digit)
        how[sizeof how - 2 - digit] = "0123456789ABCDEF"[(code >> (4 * digit)) & 0xF];
    Tell(how);
    // The C run-time's filter before this one turns some exceptions into its signals.
    return previousFilter != nullptr ? previousFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

extern "C" void OnAbort(int signal) {
    Tell("abort()");
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

void WatchCrashes(CrashPlace& place) {
    watched = &place;
    static const bool taken = [] {
        previousFilter = SetUnhandledExceptionFilter(&OnException);
        std::signal(SIGABRT, &OnAbort);
        return true;
    }();
    static_cast<void>(taken);
}

} // namespace Cli
