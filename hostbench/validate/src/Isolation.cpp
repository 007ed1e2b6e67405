/*
 * Runs each check in a child process, so that a crash, a hang or a call of exit() costs one task
 * and not the whole run. RunAllIsolated keeps a limited number of Child objects going; each puts
 * its job as JSON into shared memory, starts a program with ChildFlag and reads back tagged
 * messages and printed output. In the child, RunAsChild reads that job, runs it and reports
 * through Channel, while transcript lines go straight into a ring in the shared memory, which the
 * parent can still read once the child is dead. Child::Finish turns all of this into one ChildEnd.
 */
#include "Validate/Isolation.hpp"

#include "ChildProcess.hpp"
#include "Jobs.hpp"
#include "LineRing.hpp"
#include "SanitizerReport.hpp"

#include <Bench/Utf8Path.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <random>
#include <stdexcept>

namespace Validate {

namespace {

using Clock = std::chrono::steady_clock;

// Channel::Send puts one of these letters first in each message and Child::Handle picks the case
// by it, ignoring a letter it does not know. U and W restart the child's time limit; the others do
// not.
constexpr char UnitTag = 'U';
constexpr char WaitingUnitTag = 'W';
constexpr char ResultTag = 'R';
constexpr char NoteTag = 'N';
constexpr char ExitingTag = 'X';

// Messages are one line each: a tag, then the text with backslashes and line breaks escaped.
std::string Escape(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        // The backslash must be escaped too, or a text holding a backslash and then an n would
        // come back as a line break.
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else
            escaped += c;
    }
    return escaped;
}

// Undoes Escape in one pass, taking each backslash together with the character after it. A lone
// backslash at the very end is kept as it is.
std::string Unescape(const std::string& text) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            plain += text[i + 1] == 'n' ? '\n' : text[i + 1];
            ++i;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

// Hands each complete line of `buffer` to `take` and keeps what follows the last line break.
template <class Take>
void TakeLines(std::string& buffer, Take take) {
    // A read can stop in the middle of a line: from a, b and c with a break after a and after b,
    // `take` gets a and b, and c stays for the next read to complete. The buffer is cut only after
    // the loop, so `take` must not change it.
    std::size_t start = 0;
    for (std::size_t stop; (stop = buffer.find('\n', start)) != std::string::npos; start = stop + 1)
        take(buffer.substr(start, stop - start));
    buffer.erase(0, start);
}

// The shared memory of a child: the job's length, the job, then (at the next multiple of 8) the transcript's
// ring.
std::size_t RingPlace(std::uint64_t jobLength) {
    // Rounds the 8 bytes of the length plus the job up to a multiple of 8: a job of 13 bytes ends
    // at 21, so the ring begins at 24.
    return (sizeof jobLength + jobLength + 7) / 8 * 8;
}

// A folder of the child's own for the sanitizer's report files, gone with the object.
class ReportFolder {
public:
    ReportFolder() {
        std::random_device random;
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100; ++attempt) {
            char name[48];
            std::snprintf(name, sizeof name, "qmr-validate-%08x%08x", random(), random());
            // False means that the name is already taken, so another is tried and no folder is
            // shared with another run. Other errors throw.
            if (std::filesystem::create_directory(base / name)) {
                path = base / name;
                return;
            }
        }
        throw std::runtime_error("cannot make a folder in " + Bench::Utf8(base));
    }
    ~ReportFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ReportFolder(const ReportFolder&) = delete;
    ReportFolder& operator=(const ReportFolder&) = delete;

    std::filesystem::path path;
};

// What a child printed: its first lines and its last ones, and how many between them were left out.
class OutputLines {
public:
    explicit OutputLines(std::size_t kept) : kept(kept) {}

    void Add(std::string line) {
        if (first.size() < kept) {
            first.push_back(std::move(line));
            return;
        }
        last.push_back(std::move(line));
        if (last.size() > kept) {
            last.pop_front();
            ++leftOut;
        }
    }

    std::vector<std::string> Lines() const {
        std::vector<std::string> lines = first;
        if (leftOut > 0)
            lines.push_back("... " + std::to_string(leftOut) + " lines left out ...");
        lines.insert(lines.end(), last.begin(), last.end());
        return lines;
    }

private:
    std::size_t kept;
    std::vector<std::string> first;
    std::deque<std::string> last;
    std::size_t leftOut = 0;
};

// The parameters are JSON text and are parsed so that they nest as a value, not as a quoted
// string; malformed text throws here, before a process is started. Bytes that are not valid UTF-8
// are replaced, where dump would otherwise throw.
std::string SettingsAndJob(const ChildTask& task) {
    nlohmann::json job = {{"kind", task.job.kind},
                          {"parameters", nlohmann::json::parse(task.job.parameters)},
                          {"settings", SettingsToJson(task.settings)}};
    return job.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string Seconds(std::chrono::milliseconds limit) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", std::chrono::duration<double>(limit).count());
    return text;
}

// The ring in a child's shared memory.
std::span<std::byte> RingIn(std::span<std::byte> shared) {
    // The length must already be in the memory: the ChildProcess constructor copies it in before
    // Child builds its ring, and RunAsChild has JobIn check it first. Both sides then compute the
    // same place.
    std::uint64_t length = 0;
    std::memcpy(&length, shared.data(), sizeof length);
    return shared.subspan(RingPlace(length), LineRing::Bytes());
}

// A child running one task, as its parent sees it.
class Child {
public:
    explicit Child(const ChildTask& task)
        : limits(task.limits), onUnit(task.onUnit), output(task.limits.keptLines),
          process(StartOf(task, reports.path)), ring(RingIn(process.Shared())) {
        // Until the first unit is announced, its time limit runs from here.
        started = unitStarted = Clock::now();
    }

    Platform::ChildProcess& Process() { return process; }

    // Reads what is waiting in either pipe.
    void Pump() {
        // The return values are not needed: a closed pipe only yields nothing more, and HasEnded
        // decides whether the child is done.
        process.ReadMessages(messages);
        TakeLines(messages, [this](const std::string& line) {
            if (!line.empty())
                Handle(line[0], Unescape(line.substr(1)));
        });
        process.ReadOutput(printed);
        TakeLines(printed, [this](std::string line) { output.Add(std::move(line)); });
    }

    bool HasEnded() { return process.HasEnded(); }

    Clock::time_point Deadline() const { return unitStarted + UnitLimit(); }

    void KillForTimeout() {
        // Judge needs this flag, since the exit code of a killed process would otherwise read as a
        // crash. End does not wait; Reap in Finish does.
        timedOut = true;
        process.End();
    }

    // Once the child has ended (or was killed): how.
    ChildEnd Finish() {
        // Reap waits for the process and ends what is left of its tree, so the second Pump picks
        // up what was written after the first. Call this once, as it moves the notes out.
        Pump();
        const Platform::ChildExit exit = process.Reap();
        Pump();
        // Printed text without a final line break still counts as a line, while an unfinished
        // message left in `messages` is dropped.
        if (!printed.empty())
            output.Add(std::move(printed));
        ChildEnd end;
        end.seconds = std::chrono::duration<double>(Clock::now() - started).count();
        end.peakKiB = exit.peakKiB;
        end.unit = unit;
        end.notes = std::move(notes);
        end.lastLines = ring.Last(limits.keptLines);
        end.output = output.Lines();
        end.sanitizerReport = ReadSanitizerReport(reports.path);
        // Comes last because Judge reads the sanitizer report already stored in `end`.
        Judge(exit, end);
        return end;
    }

private:
    static Platform::ChildStart StartOf(const ChildTask& task, const std::filesystem::path& reports);

    std::chrono::milliseconds UnitLimit() const {
        return unitWaitsForChild ? limits.ForUnitWaitingForChild() : limits.unit;
    }

    void Handle(char tag, const std::string& text) {
        if (tag == UnitTag || tag == WaitingUnitTag) {
            unit = text;
            unitWaitsForChild = tag == WaitingUnitTag;
            // Time is counted from when the parent reads the message, and each new unit gets a
            // full limit of its own.
            unitStarted = Clock::now();
            if (onUnit)
                onUnit(unit);
        } else if (tag == ResultTag) {
            result = text;
        } else if (tag == NoteTag) {
            notes.push_back(text);
        } else if (tag == ExitingTag) {
            calledExit = true;
        }
    }

    // The order of the cases decides. A timeout goes first because the parent's own kill looks
    // abnormal, and a sanitizer report outranks even a result with exit code 0.
    void Judge(const Platform::ChildExit& exit, ChildEnd& end) const {
        const std::string during = unit.empty() ? "" : " during " + unit;
        if (timedOut) {
            end.kind = ChildEnd::Kind::TimedOut;
            end.why = "no progress within " + Seconds(UnitLimit()) + " s" + during;
            return;
        }
        if (!end.sanitizerReport.empty()) {
            end.kind = ChildEnd::Kind::Crashed;
            end.why = "a sanitizer report" + during + ": " + ReportErrorLine(end.sanitizerReport);
            return;
        }
        // All three are needed: a module that calls exit(0) before the result is sent leaves code
        // 0 but no result, and counts as crashed.
        if (!exit.abnormal && exit.code == 0 && result) {
            end.kind = ChildEnd::Kind::Finished;
            end.result = *result;
            return;
        }
        end.kind = ChildEnd::Kind::Crashed;
        if (exit.abnormal) {
            end.signal = exit.code;
            end.why = "killed by " + exit.Describe() + during;
        } else if (calledExit) {
            end.why = "the module ended the process with exit(" + std::to_string(exit.code) + ")" + during;
        } else {
            end.why = "the process ended with " + exit.Describe() + during + " before the check had finished";
        }
    }

    // The order of these members matters. The report folder must exist before StartOf passes its
    // path on, and the process's shared memory before the ring is laid in it. Destruction runs
    // backwards, so the process is ended before its report folder is removed.
    ChildLimits limits;
    std::function<void(const std::string&)> onUnit;
    ReportFolder reports;
    OutputLines output;
    Platform::ChildProcess process;
    LineRing ring;
    std::string messages;
    std::string printed;
    std::vector<std::string> notes;
    std::optional<std::string> result;
    std::string unit;
    bool unitWaitsForChild = false;
    bool timedOut = false;
    bool calledExit = false;
    Clock::time_point started;
    Clock::time_point unitStarted;
};

Platform::ChildStart Child::StartOf(const ChildTask& task, const std::filesystem::path& reports) {
    const std::string job = SettingsAndJob(task);
    const std::uint64_t length = job.size();
    Platform::ChildStart start;
    start.program = task.settings.program.empty() ? Platform::ThisProgram() : task.settings.program;
    // The ChildProcess constructor adds the link as one more argument after this flag.
    start.arguments = {ChildFlag};
    start.environment = SanitizerReportEnvironment(reports / "report");

    // The length goes in as raw bytes, which is enough between two processes on one machine; JobIn
    // and RingIn read it back the same way.
    start.sharedStart.assign(reinterpret_cast<const char*>(&length), sizeof length);
    start.sharedStart += job;
    start.sharedBytes = RingPlace(length) + LineRing::Bytes();
    // Where a child is made by fork, text still waiting in these buffers would be copied into it
    // and could be printed twice.
    std::cout.flush();
    std::cerr.flush();
    return start;
}

} // namespace

// ----- The child's side

void Channel::Unit(const std::string& what, bool waitsForChild) {
    Send(waitsForChild ? WaitingUnitTag : UnitTag, what);
}

// Sends no message: the line is written to shared memory, so it needs no reading by the parent
// while the child runs and outlives a crash.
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

void Channel::Exiting() {
    Send(ExitingTag, "");
}

void Channel::Send(char tag, const std::string& text) {
    // After Escape the only line break is the one added here, so TakeLines in the parent sees
    // exactly one line for each message.
    link.Send(tag + Escape(text) + "\n");
}

// ----- Waiting for children

namespace {

// `task` is the index into the caller's list. The Child sits behind a pointer because it cannot be
// copied or moved, while the vector moves its elements when one is erased.
struct Running {
    std::size_t task;
    std::unique_ptr<Child> child;
};

// Waits until one of the children has something to read or has ended, or the nearest deadline passes.
void WaitForAny(const std::vector<Running>& running) {
    std::vector<Platform::ChildProcess*> processes;
    Clock::time_point nearest = Clock::time_point::max();
    for (const Running& each : running) {
        processes.push_back(&each.child->Process());
        nearest = std::min(nearest, each.child->Deadline());
    }
    // The cast cuts fractions off, so 4.7 ms left becomes 4 and the added 1 makes the wait 5, past
    // the deadline instead of just short of it. A deadline already passed gives 0, and no wait is
    // longer than a second.
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nearest - Clock::now()).count();
    Platform::ChildProcess::WaitForAny(processes,
                                       std::chrono::milliseconds(std::clamp<long long>(wait + 1, 0, 1000)));
}

} // namespace

// Calls `started` just before a child is made and `ended` once it is judged, in the order in which
// children end, not that of the tasks. If a callback or a start throws, destroying `running` ends
// the children still at work.
void RunAllIsolated(const std::vector<ChildTask>& tasks, std::size_t jobs,
                    const std::function<void(std::size_t)>& started,
                    const std::function<void(std::size_t, ChildEnd)>& ended) {
    std::vector<Running> running;
    std::size_t next = 0;
    // With 0 jobs no child would ever start and the loop would not end.
    jobs = std::max<std::size_t>(jobs, 1);
    while (next < tasks.size() || !running.empty()) {
        while (next < tasks.size() && running.size() < jobs) {
            started(next);
            running.push_back(Running{next, std::make_unique<Child>(tasks[next])});
            ++next;
        }
        WaitForAny(running);
        for (auto each = running.begin(); each != running.end();) {
            Child& child = *each->child;
            // Pump comes before the deadline check, so that a unit message already waiting renews
            // the limit first. A child that has ended by itself is not counted as overrun.
            child.Pump();
            const bool gone = child.HasEnded();
            const bool overran = !gone && Clock::now() > child.Deadline();
            if (overran)
                child.KillForTimeout();
            if (gone || overran) {
                ChildEnd end = child.Finish();
                // The index is copied out because erasing destroys the Child, with its process
                // handles and report folder, before `ended` is called.
                const std::size_t task = each->task;
                each = running.erase(each);
                ended(task, std::move(end));
            } else {
                ++each;
            }
        }
    }
}

ChildEnd RunIsolated(const ChildTask& task) {
    std::optional<ChildEnd> result;
    RunAllIsolated(
        {task}, 1, [](std::size_t) {}, [&](std::size_t, ChildEnd end) { result = std::move(end); });
    // RunAllIsolated returns only after `ended` was called for its one task, so the result is set
    // here.
    return std::move(*result);
}

// ----- The child

namespace {

// The channel of this child, for the exit handler: a module that calls exit() ends the process through it.
Channel*& ExitingChannel() {
    // A plain pointer needs no destructor, so it can still be read while exit handlers run.
    static Channel* channel = nullptr;
    return channel;
}

void TellParentOfExit() {
    if (Channel* channel = ExitingChannel())
        channel->Exiting();
}

// The job its parent gave the child, from the shared memory.
nlohmann::json JobIn(std::span<const std::byte> shared) {
    std::uint64_t length = 0;
    // Checked first, because the subtraction in the next check would wrap around on a smaller
    // size.
    if (shared.size() < sizeof length)
        throw std::runtime_error("the shared memory holds no job");
    std::memcpy(&length, shared.data(), sizeof length);
    if (length > shared.size() - sizeof length)
        throw std::runtime_error("the shared memory holds a job cut short");
    return nlohmann::json::parse(std::string_view(
        reinterpret_cast<const char*>(shared.data()) + sizeof length, static_cast<std::size_t>(length)));
}

} // namespace

void RunAsChild(const std::string& link) {
    int status = 0;
    // Declared outside the try block so that the link outlives an exception and EndOwnTree can
    // still run; it stays empty if the link itself could not be taken up.
    std::optional<Platform::ParentLink> parent;
    try {
        parent.emplace(link);
        const nlohmann::json job = JobIn(parent->Shared());
        LineRing ring(RingIn(parent->Shared()));
        Channel channel(*parent, ring);
        // The channel lives on this stack frame, which exit() does not unwind, so the handler can
        // still use it. The pointer is cleared as soon as the check is over, so that it never
        // outlasts the channel's use.
        ExitingChannel() = &channel;
        std::atexit(&TellParentOfExit);
        const Settings settings = SettingsFromJson(job.at("settings"));
        const JobDefinition& definition = FindJob(job.at("kind").get<std::string>());
        CheckContext context(settings, channel);
        channel.Result(definition.run(context, job.at("parameters")));
        ExitingChannel() = nullptr;
    } catch (const std::exception& error) {
        ExitingChannel() = nullptr;
        std::fprintf(stderr, "the validator's check stopped: %s\n", error.what());
        // Any code but 0 makes Judge report a crash, and the message printed above reaches the
        // parent with the child's output.
        status = 3;
    } catch (...) {
        ExitingChannel() = nullptr;
        std::fprintf(stderr, "the validator's check stopped\n");
        status = 3;
    }
    // Leave skips the exit handlers and the flushing that goes with them, so buffered text would
    // be lost without this. The processes the check started are ended next, while this one still
    // runs.
    std::fflush(nullptr);
    if (parent)
        parent->EndOwnTree();
    Platform::ParentLink::Leave(status);
}

} // namespace Validate
