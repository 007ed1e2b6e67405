#include "LineWatch.hpp"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// A sanitizer's runtime, where the program is built with one, calls this back as it ends the process after
// its report.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace Cli {

namespace {

// The watch under way, for the exit handler, which gets no argument.
std::atomic<const LineWatch*>& ActiveWatch() {
    static std::atomic<const LineWatch*> watch = nullptr;
    return watch;
}

// The place of the line under way as the crash handler writes it: a signal handler may only copy bytes.
struct CrashPlace {
    char text[512] = "";
};
CrashPlace& PlaceForCrash() {
    static CrashPlace place;
    return place;
}

constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Takes the signals that end the process with a crash, where nothing (a sanitizer's runtime) has taken them.
void HandleCrashes(void (*handler)(int)) {
    for (const int signal : CrashSignals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
            (current.sa_flags & SA_SIGINFO) != 0)
            continue;
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigaction(signal, &action, nullptr);
    }
}

[[noreturn]] void Fail(const std::string& place, const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", place.c_str(), what.c_str());
    std::fflush(nullptr);
    _exit(1);
}

} // namespace

LineWatch::LineWatch(Script::CommandSource& source, std::optional<std::chrono::milliseconds> limit)
    : source(source), limit(limit) {
    static const bool registered = std::atexit(&LineWatch::EndedByExit) == 0;
    static_cast<void>(registered);
    HandleCrashes(&LineWatch::Crashed);
    if (&__sanitizer_set_death_callback != nullptr)
        __sanitizer_set_death_callback(&LineWatch::ReportedBySanitizer);
    ActiveWatch() = this;
    if (limit)
        watcher = std::thread([this] { Watch(); });
}

LineWatch::~LineWatch() {
    ActiveWatch() = nullptr;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    if (watcher.joinable())
        watcher.join();
}

std::optional<Script::Command> LineWatch::Next(const std::string& front) {
    std::optional<Script::Command> command = source.Next(front);
    SetPlace(command ? source.Where(*command) : "the end of the script (the host quits)");
    return command;
}

void LineWatch::SetPlace(std::string text) {
    const std::lock_guard<std::mutex> lock(mutex);
    place = std::move(text);
    started = std::chrono::steady_clock::now();
    std::snprintf(PlaceForCrash().text, sizeof PlaceForCrash().text, "%s", place.c_str());
}

std::string LineWatch::Place() const {
    const std::lock_guard<std::mutex> lock(mutex);
    return place.empty() ? "the line typed" : place;
}

void LineWatch::Watch() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping) {
        const auto deadline = started + *limit;
        if (std::chrono::steady_clock::now() >= deadline) {
            const std::string where = place;
            lock.unlock();
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%g", std::chrono::duration<double>(*limit).count());
            Fail(where,
                 std::string("no progress within ") + seconds + " s (--timeout): the line does not end");
        }
        wake.wait_until(lock, deadline);
    }
}

void LineWatch::Crashed(int signal) {
    // Only what a signal handler may do: write the bytes, then let the signal end the process as it would.
    const char* place = PlaceForCrash().text;
    const char* what = ": the module crashed while the line ran (";
    const char* name = sigabbrev_np(signal);
    for (const char* part : {place, what, "SIG", name != nullptr ? name : "?", ")\n"})
        if (write(STDERR_FILENO, part, std::strlen(part)) < 0)
            break;
    raise(signal);
}

void LineWatch::ReportedBySanitizer() {
    if (ActiveWatch() != nullptr)
        std::fprintf(stderr, "%s: the module crashed while the line ran (the sanitizer's report above)\n",
                     PlaceForCrash().text);
}

void LineWatch::EndedByExit() {
    if (const LineWatch* watch = ActiveWatch())
        Fail(watch->Place(), "the module ended the process with exit() while the line ran");
}

} // namespace Cli
