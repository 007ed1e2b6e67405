/*
 * Plays a session by serving as the script runner's source of commands: whenever the runner asks
 * for one, the step before is judged first, then the plan gives the next line. That line is parsed
 * and the host's state noted; the following request compares the host with that state, logs the
 * line, tells the plan and runs the checks. Once a failure is found or the step limit is reached,
 * lines that close the open windows take the place of the plan's. The transcript listener stays
 * registered for the whole run, since a step is judged by the lines gathered during it.
 */
#include "Session.hpp"

#include <Bench/Utf8Path.hpp>

#include <DG/Driver.hpp>
#include <Script/Grammar.hpp>
#include <Script/Lexer.hpp>
#include <Script/Parser.hpp>
#include <Script/Runner.hpp>

#include <algorithm>

namespace Validate {

namespace {

using DG::Driver::WindowKind;
using DG::Driver::WindowRef;

// The modal dialogs and alerts open now: how deep a line is nested in a script.
int OpenModalWindows() {
    // Palettes are not modal and add no nesting, so they are left out, as are windows that exist
    // but are not visible.
    int open = 0;
    for (const WindowRef& window : WindowRef::All())
        if (window.Kind() != WindowKind::Palette && window.IsVisible())
            ++open;
    return open;
}

// The match is exact, for German and English labels; a button that says "OK" does not count.
bool IsCancelLabel(const std::string& label) {
    return label == "Abbrechen" || label == "Cancel" || label == "Schließen" || label == "Close";
}

// Collects the transcript lines of the step under way.
class StepLines : public Bench::TranscriptListener {
public:
    // The transcript is given this object's address, which is why copies are forbidden and the
    // destructor must take the listener off again.
    explicit StepLines(Bench::Transcript& transcript) : transcript(transcript) {
        transcript.AddListener(this);
    }
    ~StepLines() override { transcript.RemoveListener(this); }
    StepLines(const StepLines&) = delete;
    StepLines& operator=(const StepLines&) = delete;

    void LineAdded(const Bench::Line& line) override { lines.push_back(line); }

    std::vector<Bench::Line> lines;

private:
    Bench::Transcript& transcript;
};

// The text of the first misbehaviour among the step's lines.
std::string FirstMisbehaviour(const std::vector<Bench::Line>& lines, const Bench::Host& host) {
    // The first check or failure line wins; without one the host's own reason is used, and the
    // fixed text only when the host has none.
    for (const Bench::Line& line : lines)
        if (line.kind == Bench::LineKind::Check || line.kind == Bench::LineKind::Failure)
            return line.text;
    return host.FailureReason().value_or("the module misbehaved");
}

// Holds the host, the plan and the hooks by reference, so all of them must outlive the run.
class SessionSource : public Script::CommandSource {
public:
    SessionSource(Bench::Host& host, SessionPlan& plan, std::span<StepCheck* const> checks,
                  std::size_t maxSteps, const SessionHooks& hooks)
        : host(host), plan(plan), checks(checks), maxSteps(maxSteps), hooks(hooks),
          collector(host.GetTranscript()) {}

    std::optional<Script::Command> Next(const std::string&) override {
        // A scope guard, so that `resume` follows `pause` on every way out of this function, also
        // when no command is returned.
        struct Paused {
            const SessionHooks& hooks;
            explicit Paused(const SessionHooks& hooks) : hooks(hooks) {
                if (hooks.pause)
                    hooks.pause();
            }
            ~Paused() {
                if (hooks.resume)
                    hooks.resume();
            }
        } paused(hooks);
        // Nothing is pending on the first call. Judging comes before the choice below, so that a
        // failure found here already turns this same call to closing windows.
        if (pending)
            EvaluateStep();
        // The limit bounds the plan's lines only: with maxSteps 100, step 100 is still the plan's,
        // and closing lines go on from step 101.
        const std::optional<std::string> line =
            log.failure || log.steps >= maxSteps ? ClosingLine() : NextLine();
        if (!line)
            return std::nullopt;
        return Begin(*line);
    }

    // Begin hands the step number to the parser as the line number, so `command.line` is the step.
    std::string Where(const Script::Command& command) const override {
        return "step " + std::to_string(command.line);
    }
    // A line that could not be carried out does not end the session; Report marks the step as not
    // done instead.
    bool StopsAtFailure() const override { return false; }
    void Report(const std::string& message) override { stepError = message; }

    // The host has quit: what the runner saw then is the module's too.
    SessionLog Finish(const Script::RunResult& result) {
        // An earlier failure is kept, being nearer to the cause. The log is moved out, so this may
        // be called only once.
        if (!log.failure && !result.passed)
            log.failure =
                SessionFailure{log.steps + 1, "module", "when the host quit: " + result.failure, {}};
        return std::move(log);
    }

private:
    // The step handed to the runner and the host's state before it, which EvaluateStep compares
    // with the state after.
    struct Pending {
        std::string line;
        Script::Command command;
        Bench::Project before;
        std::size_t violations;
        bool toolkitFailed;
        int depth;
    };

    std::optional<std::string> NextLine() {
        ending = false;
        std::optional<std::string> line = plan.NextLine(host);
        if (!line)
            return ClosingLine();
        return line;
    }

    // Once the session is over: what closes the windows still open, so that none is left waiting.
    std::optional<std::string> ClosingLine() {
        const WindowRef front = WindowRef::Front();
        // The counter is never reset: nine closing lines at most are made in a session, so a
        // window that refuses to close cannot keep it going forever.
        if (!front.Exists() || front.Kind() == WindowKind::Palette || closingAttempts > 8)
            return std::nullopt;
        ++closingAttempts;
        if (front.Kind() == WindowKind::Alert)
            return std::string("ok");
        const bool secondTry = ending && front.Serial() == lastClosed;
        ending = true;
        lastClosed = front.Serial();
        if (!secondTry)
            return std::string("close");
        for (const DG::Driver::ItemRef& item : front.Items())
            if (item.Kind() == DG::Driver::ItemKind::Button && item.IsEnabled() && IsCancelLabel(item.Text()))
                return "click " + Script::Quote(item.Text());
        return std::nullopt;
    }

    std::optional<Script::Command> Begin(const std::string& line) {
        // Counted before parsing, so a line that fails to parse has a step number too.
        ++log.steps;
        std::optional<Script::Command> command;
        try {
            command = Script::ParseLine(line, log.steps);
        } catch (const Script::ParseError& error) {
            // The kind "validator" keeps a bad line from the plan apart from a fault of the
            // module. Nothing is pending after it, and returning no command ends the run.
            log.failure = SessionFailure{
                log.steps, "validator", "the validator made a bad line: " + line + ": " + error.what(), {}};
            return std::nullopt;
        }
        if (!command) {
            log.failure = SessionFailure{log.steps, "validator", "the validator made an empty line", {}};
            return std::nullopt;
        }
        if (hooks.stepBegins)
            hooks.stepBegins(log.steps, line);
        // Emptied before the runner acts on the command, so that what is collected by the next
        // request belongs to this step.
        collector.lines.clear();
        stepError.reset();
        pending = Pending{line,
                          *command,
                          host.GetProject(),
                          host.ViolationCount(),
                          host.FirstToolkitFailure().has_value(),
                          OpenModalWindows()};
        return command;
    }

    void EvaluateStep() {
        // Moved to a local first, because the view below refers to its line, command and project
        // until the checks are done.
        Pending step = std::move(*pending);
        pending.reset();
        const StepView view{log.steps,   step.line,       step.command,          host,
                            step.before, collector.lines, !stepError.has_value()};
        // A toolkit failure counts only for the step in which it first appears; one that was there
        // before is not blamed on this step.
        const bool misbehaved = host.ViolationCount() > step.violations ||
                                (!step.toolkitFailed && host.FirstToolkitFailure().has_value());
        if (view.done || misbehaved) {
            // The depth is the one before the step, so a line that opens a dialog stands outside
            // it: with two windows open it gets eight spaces. A refused line is logged as well if
            // the module misbehaved on it.
            std::string logged = std::string(static_cast<std::size_t>(step.depth) * 4, ' ') + step.line;
            if (hooks.lineLogged)
                hooks.lineLogged(logged);
            else
                log.lines.push_back(std::move(logged));
        }
        if (misbehaved && !log.failure)
            log.failure = SessionFailure{view.number, "module", FirstMisbehaviour(collector.lines, host), {}};
        plan.StepDone(view);
        // Only the first failure is kept, so the checks are skipped once there is one, also for
        // the closing steps that follow.
        for (StepCheck* check : checks) {
            if (log.failure)
                break;
            if (auto failure = check->Check(view))
                log.failure = std::move(failure);
        }
    }

    Bench::Host& host;
    SessionPlan& plan;
    std::span<StepCheck* const> checks;
    std::size_t maxSteps;
    const SessionHooks& hooks;
    StepLines collector;
    std::optional<Pending> pending;
    std::optional<std::string> stepError;
    SessionLog log;
    bool ending = false;
    long long lastClosed = 0;
    int closingAttempts = 0;
};

} // namespace

bool StepView::ActsOnModule() const {
    const Script::CommandSyntax* syntax = Script::FindCommand(command.verb);
    // A verb the grammar does not know is taken as not acting on the module.
    if (syntax == nullptr)
        return false;
    switch (syntax->group) {
    case Script::CommandGroup::Module:
    case Script::CommandGroup::Host:
    case Script::CommandGroup::User:
        return true;
    case Script::CommandGroup::Project:
        // Opening and closing a project tell the module.
        return command.verb == "project open" || command.verb == "project close";
    default:
        return false;
    }
}

bool StepView::ReplacesProject() const {
    return command.verb == "project open" || command.verb == "project close";
}

bool StepView::AlertShown() const {
    // An alert line counts only if its text holds " title "; other lines of the alert kind do not.
    return std::any_of(lines.begin(), lines.end(), [](const Bench::Line& line) {
        return line.kind == Bench::LineKind::Alert && line.text.find(" title ") != std::string::npos;
    });
}

SessionLog PlaySession(Bench::Host& host, SessionPlan& plan, std::span<StepCheck* const> checks,
                       std::size_t maxSteps, const SessionHooks& hooks) {
    // Lives outside the block below, so the runner is gone before Finish takes the log.
    SessionSource source(host, plan, checks, maxSteps, hooks);
    Script::RunResult result;
    {
        // The checks of a session look at each step's own lines, the report at the ring of the last ones: the
        // host need not hold the lines of the steps done, and a session of any length stays in bounded
        // memory.
        Script::RunnerOptions options;
        options.forgetCheckedLines = true;
        Script::Runner runner(host, options);
        result = runner.Run(source);
    }
    return source.Finish(result);
}

std::optional<std::string> ReplayPlan::NextLine(Bench::Host&) {
    if (next >= lines.size())
        return std::nullopt;
    return lines[next++];
}

std::string LoadLine(const std::filesystem::path& module) {
    // The path is made absolute against the working directory of this call, so the script does not
    // depend on where it is replayed.
    return "load " + Script::Quote(Bench::Utf8(std::filesystem::absolute(module)));
}

} // namespace Validate
