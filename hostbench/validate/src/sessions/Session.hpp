// A session: lines of the script language played against the module through the bench's script runner, one
// step at a time, with the module's conduct and the checks of the session looked at after every step.
//
// Where the lines come from is a SessionPlan: a fixed list (a replay), the standard working session of a
// profile, or a random walk. Each step is what happens between two lines: after a line that opens a modal
// window, the window's own lines are steps of their own, as in a script. The lines that were carried out make
// the session's log, indented by the windows that were open, so that the log is a script that replays it.
#pragma once

#include <Bench/Host.hpp>
#include <Bench/Project.hpp>
#include <Bench/Transcript.hpp>
#include <Script/Command.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Validate {

// What one step did, for the checks after it.
struct StepView {
    std::size_t number;             // from 1
    const std::string& line;        // as the script writes it
    const Script::Command& command; // the same, parsed
    Bench::Host& host;
    const Bench::Project& before;          // the project as the step found it
    const std::vector<Bench::Line>& lines; // the transcript lines the step wrote
    bool done;                             // false: the runner could not carry the line out

    // The line acts on the module (a menu, an event, a palette message, the user in a window), rather than
    // editing the project as the host's user does or arming a fault.
    bool ActsOnModule() const;
    // The host opened or closed a project: the one before is gone, not changed.
    bool ReplacesProject() const;
    // An alert came up during the step.
    bool AlertShown() const;
};

struct SessionFailure {
    std::size_t step = 0; // the step at which it showed
    // What kind of failure: a replay counts as showing it again when it fails in the same kind.
    std::string kind;
    std::string text;
    // Script checks that fail on a replay of it, where the failure can be said as one.
    std::vector<std::string> expectLines;
    // Set by the session: the lines of its log up to the failing step's, and the modal windows open after it
    // (the indentation of lines that follow it in a script).
    std::size_t logLines = 0;
    int depth = 0;
};

class SessionPlan {
public:
    virtual ~SessionPlan() = default;
    // The next line, or nothing when the session is over. The toolkit's windows tell what the user can do.
    virtual std::optional<std::string> NextLine(Bench::Host& host) = 0;
    // After each step, before the checks look at it and the next line is asked for.
    virtual void StepDone(const StepView&) {}
};

class StepCheck {
public:
    virtual ~StepCheck() = default;
    // Nothing, or what the step did wrong.
    virtual std::optional<SessionFailure> Check(const StepView& step) = 0;
};

struct SessionLog {
    std::vector<std::string> lines; // the lines carried out, indented by the windows open (see lineLogged)
    std::optional<SessionFailure> failure;
    std::size_t steps = 0; // the lines asked for, carried out or not
};

// What the caller of a session hears while it goes on. Each may be empty.
struct SessionHooks {
    // Step n begins with `line`: a unit of work.
    std::function<void(std::size_t n, const std::string& line)> stepBegins;
    // A line was carried out, indented as a script writes it: for a parent that must know the lines should
    // the process die in the session. The session's log then holds no lines, so that a long session holds
    // none.
    std::function<void(const std::string& line)> lineLogged;
    // Around the validator's own work between two steps, where an armed allocation failure must not count:
    // `pause` as it begins, `resume` as it ends.
    std::function<void()> pause;
    std::function<void()> resume;
};

// Plays `plan` against `host` until the plan ends, a check or the module's conduct fails, or `maxSteps` lines
// have been asked for; then the windows left open are closed and the host quits.
SessionLog PlaySession(Bench::Host& host, SessionPlan& plan, std::span<StepCheck* const> checks,
                       std::size_t maxSteps, const SessionHooks& hooks = {});

// A plan that plays given lines in order.
class ReplayPlan : public SessionPlan {
public:
    explicit ReplayPlan(std::vector<std::string> lines) : lines(std::move(lines)) {}
    std::optional<std::string> NextLine(Bench::Host&) override;

private:
    std::vector<std::string> lines;
    std::size_t next = 0;
};

// The module's line in a script: `load "/abs/path/Module.apx"`.
std::string LoadLine(const std::filesystem::path& module);

} // namespace Validate
