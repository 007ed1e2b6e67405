// Plays commands against the bench host: project edits, menu commands, events, palette messages, the user's
// actions through the toolkit's driver, faults, and checks of the transcript and the state.
//
// While the module runs a modal dialog or shows an alert, the toolkit asks the runner for the user's next
// action: the runner then takes the following commands from the same source, one a call, until the window
// closes. A script that ends while a modal window is open leaves the toolkit without an action: it closes the
// window and reports the failure, and the run fails.
//
// Threads: the host's user-interface thread, like the Host.
#pragma once

#include "Script/Command.hpp"
#include "Script/Parser.hpp"

#include <Bench/Host.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace Script {

// Where the commands come from.
class CommandSource {
public:
    virtual ~CommandSource() = default;
    // The next command, or nothing when none is left. `front` names the window the user acts in ("" when no
    // modal window or alert is open), for a prompt.
    virtual std::optional<Command> Next(const std::string& front) = 0;
    // Where a failure message places a command: "tests/x.qmr:12", or "" for a typed line.
    virtual std::string Where(const Command& command) const = 0;
    // Scripts stop at their first failure; the shell reports it (Report) and reads on.
    virtual bool StopsAtFailure() const = 0;
    virtual void Report(const std::string& message) = 0;
    // What ended the commands once Next gave none, for the failure of a window left waiting.
    virtual std::string WhyEnded() const { return "the script ended"; }
};

// The commands of a parsed script, in order.
class ProgramSource : public CommandSource {
public:
    explicit ProgramSource(Program program) : program(std::move(program)) {}

    std::optional<Command> Next(const std::string& front) override;
    std::string Where(const Command& command) const override;
    bool StopsAtFailure() const override { return true; }
    void Report(const std::string&) override {}

private:
    Program program;
    std::size_t next = 0;
};

struct RunnerOptions {
    // The module that a bare `load` loads.
    std::filesystem::path module;
    // Relative file names in `load` and `project` commands are taken from here.
    std::filesystem::path baseDirectory = ".";
    // Where transcript lines go as they are written; null prints nothing.
    std::ostream* out = nullptr;
    // Where `help` writes; null: to `out`.
    std::ostream* help = nullptr;
    // Where the answers to questions (project show, menus, exports, describe) go while `out` is null, as
    // in a quiet shell; null: only to the transcript.
    std::ostream* answers = nullptr;
    // Pixels per dialog unit of the pictures that `picture` draws.
    double pictureScale = 1.0;
    // Lets the host's transcript go of the lines that no check can ask for any more (those before the action
    // under way), for sessions of any length whose lines are written out as they come.
    bool forgetCheckedLines = false;
};

struct RunResult {
    bool passed = true;
    std::string failure;        // the first failure: "file:line: expected ..., saw ..."
    std::size_t checksHeld = 0; // the `expect` commands that held
    bool interrupted = false;   // the user ended the run early (Ctrl-C); `passed` is false
};

class Runner {
public:
    // Installs itself as the toolkit's step source and hears the host's transcript and toolkit reports; both
    // are given back by the destructor. The host must outlive the runner.
    Runner(Bench::Host& host, RunnerOptions options);
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Runs every command of the source. At the end the host quits: a running module is released, a loaded one
    // unloaded. Never throws for anything a command does.
    RunResult Run(CommandSource& source);

    // Runs one command as the shell does, outside Run: failures are returned, not thrown.
    RunResult RunOne(const Command& command, CommandSource& source);

    // The host quits as at the end of Run; returns the failure it caused, if any.
    RunResult Quit(CommandSource& source);

    struct State;

private:
    std::unique_ptr<State> state;
};

} // namespace Script
