// Each check runs in a child process, so that a crash, an abort, a sanitizer report or a hang in the module
// is a result and not the end of the run.
//
// The child is this program started again with the hidden flag ChildFlag; it does one job, named by its kind
// and given with its parameters and the run's settings, and leaves. It tells its parent, through a pipe,
// when a unit of work begins (a load cycle, an event, a replayed session) and, at the end, its result. Each
// unit must end within the time limit; a child whose unit does not is ended. The transcript lines the child
// writes go into a ring of memory shared with the parent, so that the last of them survive a crash without
// a system call per line. What the child prints goes to a pipe of its own, of which the parent keeps the
// first and the last lines; what a sanitizer reports goes to a file of the child's own, so that only a
// sanitizer's report is taken for one. However a child ends, every process it started ends with it.
//
// Threads: the parent's side is used from one thread. The child's side (Channel) belongs to the child.
#pragma once

#include "Validate/Settings.hpp"

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Validate {

class LineRing;

namespace Platform {
class ParentLink;
}

// The hidden flag that makes this program a validator's child: `qmr-host --validator-child LINK`.
constexpr const char* ChildFlag = "--validator-child";

// Work for a child: a kind of job the validator knows (see Jobs.hpp) and its parameters, a JSON object.
struct ChildJob {
    std::string kind;
    std::string parameters = "{}";
};

// The child's side: what the job says while it runs.
class Channel {
public:
    Channel(Platform::ParentLink& link, LineRing& ring) : link(link), ring(ring) {}
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // A unit of work begins: the parent's time limit starts anew, and a timeout names `what`. A unit that
    // waits for a child of this child gets the longer limit, so that this child can report on its own child
    // first.
    void Unit(const std::string& what, bool waitsForChild = false);
    // A transcript line, kept for the report should the child die.
    void Line(const std::string& line);
    // A note the parent keeps in full, in order (the lines of a session, should the child die in it).
    void Note(const std::string& note);
    // The last lines given to Line, oldest first.
    std::vector<std::string> RecentLines(std::size_t count) const;
    // The job's result, once, at the end.
    void Result(const std::string& payload);
    // The process is leaving through exit() (a module's call): the parent says so.
    void Exiting();

private:
    void Send(char tag, const std::string& text);

    Platform::ParentLink& link;
    LineRing& ring;
};

struct ChildLimits {
    std::chrono::milliseconds unit{10000}; // the longest a unit of work may take
    std::size_t keptLines = 20;            // transcript lines kept for the report; output lines at each end

    // The limit of a unit that waits for a child, which has `unit` itself.
    std::chrono::milliseconds ForUnitWaitingForChild() const { return unit * 2 + std::chrono::seconds(2); }
};

// How a child ended.
struct ChildEnd {
    enum class Kind { Finished, Crashed, TimedOut };
    Kind kind = Kind::Crashed;
    std::string result;                       // Finished: what the child sent as its result
    std::string why;                          // Crashed and TimedOut: in words, with the unit
    int signal = 0;                           // the signal that ended it, 0 for none
    std::string unit;                         // the unit of work under way at the end
    std::vector<std::string> lastLines;       // the last transcript lines
    std::vector<std::string> output;          // what it printed: its first and last lines
    std::vector<std::string> sanitizerReport; // the head of a sanitizer's report, if one came
    std::vector<std::string> notes;           // every note it sent
    double seconds = 0;
    long peakKiB = 0; // its peak resident memory
};

// A job for a child, with what it runs under.
struct ChildTask {
    ChildJob job;
    Settings settings;
    ChildLimits limits;
    // Hears each unit of work the child begins.
    std::function<void(const std::string& unit)> onUnit = nullptr;
};

// Runs one task in a child and waits for it to end.
ChildEnd RunIsolated(const ChildTask& task);

// Runs tasks in children, at most `jobs` at a time, in order of the list. `started(i)` is called when task i
// starts and `ended(i, end)` when it has ended, both on the calling thread.
void RunAllIsolated(const std::vector<ChildTask>& tasks, std::size_t jobs,
                    const std::function<void(std::size_t)>& started,
                    const std::function<void(std::size_t, ChildEnd)>& ended);

// In a child: does the job its parent gave through `link` and leaves the process. The exit code is 0 when
// the job sent its result.
[[noreturn]] void RunAsChild(const std::string& link);

} // namespace Validate
