/*
 * Forks children to run bodies and follows them over two pipes, one for tagged messages and one
 * for printed output, while transcript lines go through a shared ring. In the parent,
 * RunAllIsolated starts children up to the job limit, waits in poll, pumps the pipes, kills those
 * past their deadline and finishes those whose pipes are closed. Each unit message restarts the
 * deadline of its child. Finish then combines the exit status, the output and the result message
 * into a ChildEnd.
 */
#include "Validate/Isolation.hpp"

#include "LineRing.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>

namespace Validate {

namespace {

using Clock = std::chrono::steady_clock;

// The first character of each message; Handle ignores a tag it does not know.
constexpr char UnitTag = 'U';
constexpr char WaitingUnitTag = 'W';
constexpr char ResultTag = 'R';
constexpr char NoteTag = 'N';

// Messages are one line each: a tag, then the text with backslashes and line breaks escaped.
std::string Escape(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else
            escaped += c;
    }
    // A text of two lines, "a" and "b", leaves as the four characters a, backslash, n, b, so the
    // line break that ends a message cannot occur inside one.
    return escaped;
}

std::string Unescape(const std::string& text) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Pairs are consumed from left to right, so an escaped backslash followed by a plain n
        // stays a backslash and an n instead of becoming a line break. A lone backslash at the end
        // is kept as it is.
        if (text[i] == '\\' && i + 1 < text.size()) {
            plain += text[i + 1] == 'n' ? '\n' : text[i + 1];
            ++i;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

void WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write to a pipe may take just part of the bytes or be interrupted by a signal, so the
        // loop goes on from where it stopped.
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // the parent has gone: nobody is left to tell
        done += static_cast<std::size_t>(n);
    }
}

// The lines a sanitizer's report begins with.
bool IsSanitizerReport(const std::string& line) {
    return line.find("ERROR: AddressSanitizer") != std::string::npos ||
           line.find("ERROR: LeakSanitizer") != std::string::npos ||
           line.find("runtime error:") != std::string::npos ||
           line.find("WARNING: ThreadSanitizer") != std::string::npos;
}

// In the child: keep only the standard streams and `keep`, so that a grandchild holds no pipe of an ancestor
// open.
void CloseInheritedDescriptors(int keep) {
    // Collected first and closed afterwards, so that the directory is not changed while it is
    // being read. The list includes the directory's own descriptor, which closedir has already
    // closed by then.
    std::vector<int> open;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (const dirent* entry = readdir(dir)) {
            const int fd = std::atoi(entry->d_name);
            if (fd > 2 && fd != keep && entry->d_name[0] != '.')
                open.push_back(fd);
        }
        closedir(dir);
    }
    for (const int fd : open)
        close(fd);
}

[[noreturn]] void RunChild(const ChildProcess::Body& body, int messageFd, int outputFd, LineRing& ring,
                           pid_t parent) {
    // A child whose parent dies goes with it: nothing is left running when a supervisor is killed.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no death signal will come; a changed parent id
    // shows that case.
    if (getppid() != parent)
        _exit(1);
    dup2(outputFd, STDOUT_FILENO);
    dup2(outputFd, STDERR_FILENO);
    const int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0)
        dup2(devNull, STDIN_FILENO);
    // Must follow the dup2 calls: it closes the original output descriptor and the one for
    // /dev/null, whose copies are now the standard streams. It also closes pipe ends of sibling
    // children inherited through the fork.
    CloseInheritedDescriptors(messageFd);
    int status = 0;
    try {
        Channel channel(messageFd, ring);
        channel.Result(body(channel));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "the validator's check stopped: %s\n", error.what());
        // No result has been sent on this path, and the non-zero status makes Finish report a
        // crash; the message goes to the output pipe and so into the report.
        status = 3;
    } catch (...) {
        std::fprintf(stderr, "the validator's check stopped\n");
        status = 3;
    }
    // _exit skips the flushing of stdio buffers and the exit handlers inherited from the parent,
    // so what was printed has to be flushed by hand.
    std::fflush(nullptr);
    _exit(status);
}

void SetNonBlocking(int fd) {
    // Applies to the parent's read ends. The child's write ends stay blocking, so a child that
    // outruns the parent waits for it instead of losing messages.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Reads what is waiting; false once the other end is closed.
bool ReadAvailable(int fd, std::string& into) {
    char buffer[4096];
    while (true) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // An empty but open pipe gives EAGAIN and counts as open; end of file or another error
        // counts as closed. The descriptor must be non-blocking, or the loop would hang here once
        // the waiting bytes are read.
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

// Hands each complete line of `buffer` to `take` and keeps what follows the last line break.
template <class Take>
void TakeLines(std::string& buffer, Take take) {
    std::size_t start = 0;
    for (std::size_t stop; (stop = buffer.find('\n', start)) != std::string::npos; start = stop + 1)
        take(buffer.substr(start, stop - start));
    // A read may end in the middle of a line: from "ab\ncd\ne" the lines "ab" and "cd" are handed
    // out and "e" waits for the next read.
    buffer.erase(0, start);
}

void CloseFd(int& fd) {
    if (fd >= 0)
        close(fd);
    // The -1 makes a second call harmless and is what Ended() looks for.
    fd = -1;
}

} // namespace

std::string SignalName(int signal) {
    // The glibc function returns null for a number it has no abbreviation for.
    if (const char* abbreviation = sigabbrev_np(signal))
        return std::string("SIG") + abbreviation;
    return "signal " + std::to_string(signal);
}

// ----- The child's side

void Channel::Unit(const std::string& what, bool waitsForChild) {
    Send(waitsForChild ? WaitingUnitTag : UnitTag, what);
}

void Channel::Line(const std::string& line) {
    ring.Append(line);
}

std::vector<std::string> Channel::RecentLines(std::size_t count) const {
    return ring.Last(count);
}

void Channel::Note(const std::string& note) {
    Send(NoteTag, note);
}

void Channel::Result(const std::string& payload) {
    Send(ResultTag, payload);
}

void Channel::Send(char tag, const std::string& text) {
    // Escaping leaves the final line break as the one line break in the message, which is how
    // TakeLines finds its end.
    WriteAll(fd, tag + Escape(text) + "\n");
}

// ----- The parent's side

ChildProcess::ChildProcess(const Body& body, ChildLimits limits, UnitListener onUnit)
    : limits(limits), onUnit(std::move(onUnit)), ring(std::make_unique<LineRing>()) {
    // The ring already exists at this point, so the fork leaves parent and child with the same
    // shared memory.
    int messages[2];
    int printed[2];
    if (pipe(messages) != 0)
        throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
    if (pipe(printed) != 0) {
        // The destructor does not run when a constructor throws, so each failing path closes the
        // descriptors made so far.
        close(messages[0]);
        close(messages[1]);
        throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
    }
    // Text still buffered at the fork would be copied into the child and printed a second time
    // when the child flushes.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    const pid_t parent = getpid();
    pid = fork();
    if (pid < 0) {
        for (const int fd : {messages[0], messages[1], printed[0], printed[1]})
            close(fd);
        throw std::runtime_error(std::string("cannot start a child process: ") + std::strerror(errno));
    }
    if (pid == 0) {
        close(messages[0]);
        close(printed[0]);
        RunChild(body, messages[1], printed[1], *ring, parent);
    }
    // While the parent held a write end itself, its reads would never reach end of file and
    // Ended() would stay false.
    close(messages[1]);
    close(printed[1]);
    messageFd = messages[0];
    outputFd = printed[0];
    SetNonBlocking(messageFd);
    SetNonBlocking(outputFd);
    // The time before the first unit message counts against the ordinary unit limit.
    started = unitStarted = Clock::now();
}

ChildProcess::~ChildProcess() {
    if (pid > 0) {
        // A child that has been through Finish has pid -1 and is passed over; any other is killed
        // first, so the wait does not last as long as its body.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    CloseFd(messageFd);
    CloseFd(outputFd);
}

void ChildProcess::Pump() {
    ReadMessages();
    ReadOutput();
}

void ChildProcess::ReadMessages() {
    if (messageFd < 0)
        return;
    const bool open = ReadAvailable(messageFd, messageBuffer);
    // Complete messages are handled before the pipe is closed, so a result sent just before the
    // exit still arrives. An unfinished message at the end is dropped.
    TakeLines(messageBuffer, [this](std::string line) {
        if (!line.empty())
            Handle(line[0], Unescape(line.substr(1)));
    });
    if (!open)
        CloseFd(messageFd);
}

void ChildProcess::Handle(char tag, const std::string& text) {
    if (tag == UnitTag || tag == WaitingUnitTag) {
        unit = text;
        unitWaitsForChild = tag == WaitingUnitTag;
        // The clock starts when the parent reads the message, not when the child sent it.
        unitStarted = Clock::now();
        if (onUnit)
            onUnit(unit);
    } else if (tag == ResultTag) {
        result = text;
    } else if (tag == NoteTag) {
        notes.push_back(text);
    }
}

void ChildProcess::ReadOutput() {
    if (outputFd < 0)
        return;
    const bool open = ReadAvailable(outputFd, outputBuffer);
    TakeLines(outputBuffer, [this](std::string line) {
        // A sanitizer's first line is kept however much follows it: it is what the report shows.
        if (IsSanitizerReport(line) && std::none_of(output.begin(), output.end(), IsSanitizerReport))
            output.insert(output.begin(), line);
        else
            output.push_back(std::move(line));
        // With 20 kept lines the buffer holds at most 80, so a chatty child cannot fill the
        // parent's memory. The 81st line pushes out the oldest, or the second oldest when a
        // sanitizer's line stands in front.
        if (output.size() > 4 * limits.keptLines)
            output.erase(output.begin() + (IsSanitizerReport(output.front()) ? 1 : 0));
    });
    if (!open) {
        // A crash can cut off the last line before its line break; it is kept as a line of its
        // own.
        if (!outputBuffer.empty())
            output.push_back(outputBuffer);
        outputBuffer.clear();
        CloseFd(outputFd);
    }
}

Clock::time_point ChildProcess::Deadline() const {
    return unitStarted + (unitWaitsForChild ? limits.ForUnitWaitingForChild() : limits.unit);
}

void ChildProcess::KillForTimeout() {
    timedOut = true;
    // Killing the child also ends a nested child that RunChild started, through the parent-death
    // signal.
    if (pid > 0)
        kill(pid, SIGKILL);
    // Closing both pipes makes Ended() true at once, even if another process still holds a write
    // end, so the caller can go straight to Finish.
    CloseFd(messageFd);
    CloseFd(outputFd);
}

ChildEnd ChildProcess::Finish() {
    // Picks up what is still in the pipes; after a timeout they are closed and this does nothing.
    Pump();
    int status = 0;
    rusage usage{};
    // wait4 rather than waitpid, because it also gives this child's resource usage; on Linux
    // ru_maxrss is in KiB.
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    // The id may be reused by the system once the child is reaped, so the destructor must not
    // signal it.
    pid = -1;
    CloseFd(messageFd);
    CloseFd(outputFd);

    ChildEnd end;
    end.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    end.peakKiB = usage.ru_maxrss;
    end.unit = unit;
    end.notes = std::move(notes);
    end.lastLines = ring->Last(limits.keptLines);
    const auto report = std::find_if(output.begin(), output.end(), IsSanitizerReport);
    if (output.size() > limits.keptLines)
        output.erase(output.begin(), output.end() - static_cast<std::ptrdiff_t>(limits.keptLines));
    end.output = output;
    const std::string during = unit.empty() ? "" : " during " + unit;
    // Tested first, because a child killed for its timeout has also died of SIGKILL and would
    // otherwise count as crashed.
    if (timedOut) {
        end.kind = ChildEnd::Kind::TimedOut;
        const auto seconds =
            std::chrono::duration<double>(unitWaitsForChild ? limits.ForUnitWaitingForChild() : limits.unit)
                .count();
        char limit[32];
        std::snprintf(limit, sizeof limit, "%g", seconds);
        end.why = std::string("no progress within ") + limit + " s" + during;
    } else if (report != output.end() || (!end.output.empty() && IsSanitizerReport(end.output.front()))) {
        end.kind = ChildEnd::Kind::Crashed;
        end.why =
            "a sanitizer report" + during + ": " + (report != output.end() ? *report : end.output.front());
    } else if (WIFSIGNALED(status)) {
        end.kind = ChildEnd::Kind::Crashed;
        end.signal = WTERMSIG(status);
        end.why = "killed by " + SignalName(end.signal) + during;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && result) {
        end.kind = ChildEnd::Kind::Finished;
        end.result = *result;
    } else {
        end.kind = ChildEnd::Kind::Crashed;
        end.why = "the process ended with exit code " +
                  std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + during +
                  " before the check had finished";
    }
    return end;
}

// ----- Waiting for children

namespace {

struct Running {
    std::size_t task;
    std::unique_ptr<ChildProcess> child;
};

// Waits until one of the children has something to read or the nearest deadline passes.
void WaitForAny(const std::vector<Running>& running) {
    std::vector<pollfd> fds;
    Clock::time_point nearest = Clock::time_point::max();
    for (const Running& each : running) {
        for (const int fd : {each.child->MessageFd(), each.child->OutputFd()})
            if (fd >= 0)
                fds.push_back(pollfd{fd, POLLIN, 0});
        // One poll serves all children, so it may sleep no longer than the most urgent of them
        // allows.
        nearest = std::min(nearest, each.child->Deadline());
    }
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nearest - Clock::now()).count();
    // The cast drops fractions, so 0.4 ms left becomes 0, and the added 1 avoids spinning until
    // the deadline. A deadline already past gives 0, an immediate return, and a far one is cut to
    // 1000 ms.
    poll(fds.data(), fds.size(), static_cast<int>(std::clamp<long long>(wait + 1, 0, 1000)));
}

} // namespace

void RunAllIsolated(const std::vector<ChildTask>& tasks, std::size_t jobs,
                    const std::function<void(std::size_t)>& started,
                    const std::function<void(std::size_t, ChildEnd)>& ended) {
    std::vector<Running> running;
    std::size_t next = 0;
    // With 0 jobs no child would be started and the loop would not end.
    jobs = std::max<std::size_t>(jobs, 1);
    while (next < tasks.size() || !running.empty()) {
        while (next < tasks.size() && running.size() < jobs) {
            started(next);
            const ChildTask& task = tasks[next];
            // If starting a child throws, the vector's destruction kills and reaps those already
            // running.
            running.push_back(
                Running{next, std::make_unique<ChildProcess>(task.body, task.limits, task.onUnit)});
            ++next;
        }
        WaitForAny(running);
        for (auto each = running.begin(); each != running.end();) {
            // Pumping comes before the deadline test, so a unit message already waiting in the
            // pipe restarts the clock instead of the child being killed for the old unit.
            each->child->Pump();
            if (!each->child->Ended() && Clock::now() > each->child->Deadline())
                each->child->KillForTimeout();
            if (each->child->Ended()) {
                ChildEnd end = each->child->Finish();
                const std::size_t task = each->task;
                // The child is removed before `ended` is called, and the erase returns the next
                // position, so the loop does not step forward itself. The freed place is filled on
                // the next round.
                each = running.erase(each);
                ended(task, std::move(end));
            } else {
                ++each;
            }
        }
    }
}

ChildEnd RunIsolated(const ChildProcess::Body& body, ChildLimits limits, ChildProcess::UnitListener onUnit) {
    std::optional<ChildEnd> result;
    RunAllIsolated(
        {ChildTask{body, limits, std::move(onUnit)}}, 1, [](std::size_t) {},
        [&](std::size_t, ChildEnd end) { result = std::move(end); });
    // Set by now: a single task gets exactly one call of `ended`, and a failure to start it leaves
    // by exception instead.
    return std::move(*result);
}

} // namespace Validate
