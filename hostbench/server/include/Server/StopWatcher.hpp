// The end of a session from outside: Ctrl-C (SIGINT), SIGTERM, or the end of standard input.
#pragma once

#include <functional>
#include <memory>

namespace Server {

class StopWatcher {
public:
    // Blocks SIGINT and SIGTERM in the calling thread, so that threads started after it inherit the mask and
    // the signals reach only the watcher, and calls `stop` once, from its own thread, when one of them comes
    // or standard input ends. Construct it before starting other threads. Throws Bench::Error when the
    // watcher cannot be set up.
    explicit StopWatcher(std::function<void()> stop);
    // Stops watching and restores the signal mask.
    ~StopWatcher();
    StopWatcher(const StopWatcher&) = delete;
    StopWatcher& operator=(const StopWatcher&) = delete;

    struct Watch;

private:
    std::unique_ptr<Watch> watch;
};

} // namespace Server
