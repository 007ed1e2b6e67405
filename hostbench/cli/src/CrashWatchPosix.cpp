// The POSIX side of CrashWatch.hpp: the signals that end a process with a crash, where nothing (a sanitizer's
// runtime) has taken them, and a sanitizer's death callback where the program is built with one.
#include "CrashWatch.hpp"

#include <unistd.h>

#include <csignal>
#include <cstring>

// A sanitizer's runtime, where the program is built with one, calls this back as it ends the process after
// its report.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace Cli {

namespace {

constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr const char* Crashed = ": the module crashed while the line ran (";

std::atomic<CrashPlace*> watched = nullptr;

// Only what a signal handler may do: write bytes.
void Write(const char* text) {
    if (write(STDERR_FILENO, text, std::strlen(text)) < 0)
        return;
}

extern "C" void OnCrash(int signal) {
    const CrashPlace* place = watched;
    if (place != nullptr && place->watching) {
        const char* name = sigabbrev_np(signal);
        for (const char* part :
             {static_cast<const char*>(place->text), Crashed, "SIG", name != nullptr ? name : "?", ")\n"})
            Write(part);
    }
    // The handler was for once: the signal now ends the process as it would have.
    raise(signal);
}

extern "C" void AfterSanitizerReport() {
    const CrashPlace* place = watched;
    if (place != nullptr && place->watching)
        for (const char* part :
             {static_cast<const char*>(place->text), Crashed, "the sanitizer's report above)\n"})
            Write(part);
}

void TakeCrashSignals() {
    for (const int signal : CrashSignals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
            (current.sa_flags & SA_SIGINFO) != 0)
            continue;
        struct sigaction action {};
        action.sa_handler = OnCrash;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigaction(signal, &action, nullptr);
    }
    if (&__sanitizer_set_death_callback != nullptr)
        __sanitizer_set_death_callback(&AfterSanitizerReport);
}

} // namespace

void WatchCrashes(CrashPlace& place) {
    watched = &place;
    // Again at each call: a handler that met a crash is gone (SA_RESETHAND), and the process went on only if
    // someone else took the signal.
    TakeCrashSignals();
}

} // namespace Cli
