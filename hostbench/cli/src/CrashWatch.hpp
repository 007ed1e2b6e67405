// A crash of the process while a script's line runs, told before the process ends: one line on standard
// error that names the line and how the module crashed. How a crash is met is the system's own, one file a
// side: CrashWatchPosix.cpp (the signals that end a process, and a sanitizer's callback after its report),
// CrashWatchWin32.cpp (the unhandled-exception filter, and the C run-time's signal for abort()).
//
// Threads: a crash may come on any thread; only the script's thread writes the place.
#pragma once

#include <atomic>

namespace Cli {

// Where the script is, for a crash to name.
struct CrashPlace {
    std::atomic<bool> watching{false};
    char text[512] = ""; // "x.qmr:12", ended by a zero
};

// From the first call on, for the rest of the process: a crash while `place.watching` writes the place's
// text and ": the module crashed while the line ran (HOW)" to standard error, HOW being the signal
// ("SIGSEGV"), the exception ("exception 0xC0000005"), abort() or "the sanitizer's report above"; then the
// process ends as it would have. `place` lives as long as the process.
void WatchCrashes(CrashPlace& place);

} // namespace Cli
