// While a script plays, what would end the run without a verdict is a failure at the line under way: the
// module ending the process with exit() (which would leave with the module's code, 0 if it said so), a crash
// (a signal or an exception that ends the process, or a sanitizer's report: CrashWatch.hpp), and, with a
// limit, a line that does not end within it (a module that hangs). Each prints the line's place and what
// happened; the process leaves with 1, or as the crash ends it.
//
// Threads: the watch's own thread looks at the time; everything else is the host's thread.
#pragma once

#include <Script/Runner.hpp>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace Cli {

class LineWatch : public Script::CommandSource {
public:
    // Watches the lines `source` gives; `limit`: the longest a line may run (none: no limit). One watch at a
    // time.
    LineWatch(Script::CommandSource& source, std::optional<std::chrono::milliseconds> limit);
    ~LineWatch() override;
    LineWatch(const LineWatch&) = delete;
    LineWatch& operator=(const LineWatch&) = delete;

    std::optional<Script::Command> Next(const std::string& front) override;
    std::string Where(const Script::Command& command) const override { return source.Where(command); }
    bool StopsAtFailure() const override { return source.StopsAtFailure(); }
    void Report(const std::string& message) override { source.Report(message); }

private:
    void Watch();
    // The line under way, in words for a failure: "x.qmr:12".
    std::string Place() const;
    static void EndedByExit();
    void SetPlace(std::string text);

    Script::CommandSource& source;
    std::optional<std::chrono::milliseconds> limit;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::string place = "the start";
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    bool stopping = false;
    std::thread watcher;
};

} // namespace Cli
