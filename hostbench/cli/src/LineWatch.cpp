/*
 * Passes a script's commands through while noting which line is under way, so that a run cut short
 * can name it. Next records each line's place and start time; the watcher thread, the exit handler
 * and the crash handler read them. The place is kept twice: as a string under the mutex, and in a
 * fixed buffer for a crash, which cannot wait for a lock.
 */
#include "LineWatch.hpp"

#include "CrashWatch.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace Cli {

namespace {

// The watch under way, for the exit handler, which gets no argument.
std::atomic<const LineWatch*>& ActiveWatch() {
    static std::atomic<const LineWatch*> watch = nullptr;
    return watch;
}

// The place of the line under way as a crash finds it.
CrashPlace& PlaceForCrash() {
    static CrashPlace place;
    return place;
}

// _Exit runs no exit handlers, so EndedByExit can end here while exit() is already under way. It
// need not flush either, hence the fflush before it.
[[noreturn]] void Fail(const std::string& place, const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", place.c_str(), what.c_str());
    std::fflush(nullptr);
    std::_Exit(1);
}

} // namespace

LineWatch::LineWatch(Script::CommandSource& source, std::optional<std::chrono::milliseconds> limit)
    : source(source), limit(limit) {
    // Registered once per process; later watches share the handler, which finds the current one
    // through ActiveWatch.
    static const bool registered = std::atexit(&LineWatch::EndedByExit) == 0;
    static_cast<void>(registered);
    WatchCrashes(PlaceForCrash());
    PlaceForCrash().watching = true;
    ActiveWatch() = this;
    if (limit)
        watcher = std::thread([this] { Watch(); });
}

LineWatch::~LineWatch() {
    ActiveWatch() = nullptr;
    PlaceForCrash().watching = false;
    {
        // Set under the mutex, so the watcher cannot miss it between testing `stopping` and
        // starting to wait.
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
    // A place longer than the buffer is cut, still ended by a zero.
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
        // SetPlace does not wake this thread. With a 5 s limit and a new line at 3 s, it wakes at
        // 5 s, finds the deadline moved to 8 s and waits again.
        wake.wait_until(lock, deadline);
    }
}

void LineWatch::EndedByExit() {
    if (const LineWatch* watch = ActiveWatch())
        Fail(watch->Place(), "the module ended the process with exit() while the line ran");
}

} // namespace Cli
