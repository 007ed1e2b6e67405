// Each check runs in a child process, so that a crash, an abort, a sanitizer report or a hang in the module
// is a result and not the end of the run.
//
// The child tells its parent, through a pipe, when a unit of work begins (a load cycle, an event, a replayed
// session) and, at the end, its result. Each unit must end within the time limit; one that does not is
// killed. The transcript lines the child writes go into a ring of shared memory, so that the last of them
// survive a crash without a system call per line. What the child prints (a sanitizer's report, say) goes to a
// pipe of its own, of which the parent keeps the last lines.
//
// Threads: the parent's side is used from one thread. The child's side (Channel) belongs to the child.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Validate {

class LineRing;

// The child's side: what the check says while it runs.
class Channel {
public:
    Channel(int fd, LineRing& ring) : fd(fd), ring(ring) {}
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
    // The check's result, once, at the end.
    void Result(const std::string& payload);

private:
    void Send(char tag, const std::string& text);

    int fd;
    LineRing& ring;
};

struct ChildLimits {
    std::chrono::milliseconds unit{10000}; // the longest a unit of work may take
    std::size_t keptLines = 20;            // transcript lines and output lines kept for the report

    // The limit of a unit that waits for a child, which has `unit` itself.
    std::chrono::milliseconds ForUnitWaitingForChild() const { return unit * 2 + std::chrono::seconds(2); }
};

// How a child ended.
struct ChildEnd {
    enum class Kind { Finished, Crashed, TimedOut };
    Kind kind = Kind::Crashed;
    std::string result;                 // Finished: what the child sent as its result
    std::string why;                    // Crashed and TimedOut: in words
    int signal = 0;                     // the signal that ended it, 0 for none
    std::string unit;                   // the unit of work under way at the end
    std::vector<std::string> lastLines; // the last transcript lines
    std::vector<std::string> output;    // the last lines it printed
    std::vector<std::string> notes;     // every note it sent
    double seconds = 0;
    long peakKiB = 0; // its peak resident memory
};

// "SIGSEGV", "SIGABRT", ..., or "signal 42".
std::string SignalName(int signal);

// A child running a body. The body returns the result payload; an exception from it is a crash of the child.
class ChildProcess {
public:
    using Body = std::function<std::string(Channel&)>;
    // Hears each unit of work the child begins.
    using UnitListener = std::function<void(const std::string& unit)>;

    // Forks; the child runs `body` and leaves with _exit. Throws std::runtime_error when no child can be
    // made.
    ChildProcess(const Body& body, ChildLimits limits, UnitListener onUnit = nullptr);
    // Kills and reaps a child still running.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The descriptors to wait on (poll for input); -1 once closed.
    int MessageFd() const { return messageFd; }
    int OutputFd() const { return outputFd; }
    // Reads what is waiting on either pipe without blocking.
    void Pump();
    // Both pipes closed: the child has gone (or is about to).
    bool Ended() const { return messageFd < 0 && outputFd < 0; }
    // When the current unit runs out.
    std::chrono::steady_clock::time_point Deadline() const;
    // Kills the child for overrunning its unit.
    void KillForTimeout();
    // Reaps the child and says how it ended. Call once, after Ended() or KillForTimeout().
    ChildEnd Finish();

private:
    void ReadMessages();
    void ReadOutput();
    void Handle(char tag, const std::string& text);

    ChildLimits limits;
    UnitListener onUnit;
    int pid = -1;
    int messageFd = -1;
    int outputFd = -1;
    std::unique_ptr<LineRing> ring;
    std::string messageBuffer;
    std::string outputBuffer;
    std::vector<std::string> output;
    std::vector<std::string> notes;
    std::optional<std::string> result;
    std::string unit;
    bool unitWaitsForChild = false;
    bool timedOut = false;
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point unitStarted;
};

// Runs one body in a child and waits for it to end; `onUnit` hears each unit of work it begins.
ChildEnd RunIsolated(const ChildProcess::Body& body, ChildLimits limits,
                     ChildProcess::UnitListener onUnit = nullptr);

struct ChildTask {
    ChildProcess::Body body;
    ChildLimits limits;
    ChildProcess::UnitListener onUnit = nullptr;
};

// Runs tasks in children, at most `jobs` at a time, in order of the list. `started(i)` is called when task i
// starts and `ended(i, end)` when it has ended, both on the calling thread.
void RunAllIsolated(const std::vector<ChildTask>& tasks, std::size_t jobs,
                    const std::function<void(std::size_t)>& started,
                    const std::function<void(std::size_t, ChildEnd)>& ended);

} // namespace Validate
