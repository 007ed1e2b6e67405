/*
 * Runs script commands one at a time against the host and turns what goes wrong into a result. Run
 * pulls commands from a source and passes each through RunCaught to Execute, which looks the verb
 * up in the handler table. When a command makes the module wait in a modal window, the toolkit
 * calls Step, which pulls the next command from the same source and runs it nested inside the
 * first. All of this shares one State: the transcript start that checks look back to, the stack of
 * executing commands and the first failure. Quit releases and unloads the module at the end.
 */
#include "Script/Runner.hpp"

#include "RunnerState.hpp"
#include "Script/Grammar.hpp"
#include "Windows.hpp"

#include <Bench/Error.hpp>
#include <Bench/Utf8Path.hpp>

#include <ostream>

namespace Script {

void Expected(const std::string& expected, const std::string& saw) {
    throw Failure("expected " + expected + ", saw " + saw);
}

GS::UniString ToUniString(const std::string& utf8) {
    return GS::UniString::FromUtf8(utf8.data(), utf8.size());
}

// Ignores the front window's name, since a program's commands are fixed in advance. Past the end
// it keeps returning nothing, so both Run and a waiting window can ask again.
std::optional<Command> ProgramSource::Next(const std::string&) {
    if (next >= program.commands.size())
        return std::nullopt;
    return program.commands[next++];
}

std::string ProgramSource::Where(const Command& command) const {
    return program.file + ":" + std::to_string(command.line);
}

namespace {

HandlerTable AllHandlers() {
    HandlerTable table;
    AddModuleHandlers(table);
    AddProjectHandlers(table);
    AddHostHandlers(table);
    AddUserHandlers(table);
    AddFaultHandlers(table);
    AddOutputHandlers(table);
    AddTranscriptCheckHandlers(table);
    AddStateCheckHandlers(table);
    AddWindowCheckHandlers(table);
    // Checks one direction only: each verb of the grammar must have a handler. It runs while a
    // State is built, so a forgotten handler shows at once and not when a script first uses the
    // verb.
    for (const CommandSyntax& syntax : Grammar())
        if (!table.contains(syntax.verb))
            throw std::logic_error("no handler for the command \"" + std::string(syntax.verb) + "\"");
    return table;
}

// Actions change something; the checks after one look at the transcript from where it began.
bool IsAction(const Command& command) {
    const CommandSyntax* syntax = FindCommand(command.verb);
    return syntax != nullptr && syntax->group != CommandGroup::Output && syntax->group != CommandGroup::Check;
}

std::string FrontWindowName() {
    const DG::Driver::WindowRef front = DG::Driver::WindowRef::Front();
    // A palette in front counts as no window, and the name is then empty.
    if (!front.Exists() || front.Kind() == DG::Driver::WindowKind::Palette)
        return "";
    return std::string(DG::Driver::KindName(front.Kind())) + " " + std::to_string(front.Id());
}

} // namespace

Runner::State::State(Bench::Host& host, RunnerOptions options)
    : host(host), options(std::move(options)),
      watch(host.GetTranscript(),
            [this] {
                // Names the innermost command under way, so a failure during a window's step is
                // placed at that step and not at the command that opened the window.
                return executing.empty() || source == nullptr ? std::string() : Where(*executing.back());
            }),
      handlers(AllHandlers()) {
    // Needs this->, because the parameter of the same name has already been moved from.
    watch.PrintTo(this->options.out);
    // The checks of what the module did to a list read the toolkit's log of it.
    DG::Driver::SetListCallLogging(true);
}

Runner::State::~State() {
    DG::Driver::SetListCallLogging(false);
}

void Runner::State::Execute(const Command& command) {
    const bool action = IsAction(command);
    // A failure the module reported earlier stays open to the checks that follow it; the next
    // action ends that chance. The throw comes before the handler runs, so that action is not
    // carried out.
    if (action)
        RequireNoUnclaimedFailures();
    // The checks after an action look at all it caused, the steps of a window it opened included: the actions
    // of those steps move the start only while they run.
    const std::size_t start = action ? Transcript().Size() : segmentStart;
    const UInt64 listStart = action ? DG::Driver::ListCallMark() : listCallStart;
    // Checks look back only as far as the action under way; the steps of a window it opened belong to it.
    if (action && executing.empty() && options.forgetCheckedLines) {
        Transcript().ForgetBefore(start);
        watch.ForgetBefore(start);
    }
    segmentStart = start;
    listCallStart = listStart;
    // Only a pointer is kept, so the command must outlive its handler. Both ways out below pop it
    // again.
    executing.push_back(&command);
    try {
        handlers.at(command.verb)(*this, command);
    } catch (...) {
        // The same restoring as on success: a source that does not stop at failures goes on with
        // further commands, and these need a correct stack and start.
        executing.pop_back();
        segmentStart = start;
        listCallStart = listStart;
        throw;
    }
    executing.pop_back();
    segmentStart = start;
    listCallStart = listStart;
}

// Returns whether to go on, not whether the command succeeded: after a failure that the source
// merely reports, the answer is still true.
bool Runner::State::RunCaught(const Command& command) {
    std::string message;
    try {
        Execute(command);
        // Reached only when Execute did not throw, so checksHeld counts the checks that passed.
        if (const CommandSyntax* syntax = FindCommand(command.verb); syntax->group == CommandGroup::Check)
            ++checksHeld;
        return !stopped;
    } catch (const PlacedFailure& failure) {
        // This message already carries the place where the failure arose, so the place of the
        // present command is not put in front as it is for the others.
        Record(failure.what());
        return !stopped;
    } catch (const Failure& failure) {
        message = failure.what();
    } catch (const DG::Driver::Refused& refused) {
        message = std::string("refused: ") + refused.what();
    } catch (const Bench::Error& error) {
        message = error.what();
    } catch (const std::exception& error) {
        message = std::string("unexpected error: ") + error.what();
    } catch (...) {
        message = "unexpected error";
    }
    const std::string where = Where(command);
    Record(where.empty() ? message : where + ": " + message);
    return !stopped;
}

// A source that goes on after failures gets each one reported and the result stays a success.
// Otherwise the first failure is kept, later ones do not replace it, and the run stops.
void Runner::State::Record(const std::string& failure) {
    if (source != nullptr && !source->StopsAtFailure()) {
        source->Report(failure);
        return;
    }
    if (!firstFailure)
        firstFailure = failure;
    stopped = true;
}

bool Runner::State::Step() {
    // The step runs inside the module's modal window, but what the runner does for it is the bench's own
    // work.
    const Bench::Host::BenchWork benchWork(host);
    try {
        if (stopped || source == nullptr)
            return false;
        std::optional<Command> command = source->Next(FrontWindowName());
        if (!command) {
            // The toolkit now gives up on the window that waits; its report says what would have closed it.
            watch.ExplainNextFailure(source->WhyEnded() + " while it waited for the user: " +
                                     WhatWouldClose(DG::Driver::WindowRef::Front()));
            return false;
        }
        // Counts through a destructor, so the depth drops again however the step ends. While it is
        // above zero, project open and close are refused.
        struct Nesting {
            int& depth;
            explicit Nesting(int& depth) : depth(depth) { ++depth; }
            ~Nesting() { --depth; }
        } nesting(modalDepth);
        // A script that failed stops here: the toolkit then closes the window it waits in.
        return RunCaught(*command);
    } catch (...) {
        // Whatever was thrown ends here instead of passing through the toolkit and the module that
        // called it. An earlier failure keeps its place as the first.
        stopped = true;
        if (!firstFailure)
            firstFailure = "the user's next action could not be read";
        return false;
    }
}

RunResult Runner::State::Result() const {
    return RunResult{!firstFailure.has_value(), firstFailure.value_or(""), checksHeld};
}

void Runner::State::RequireNoUnclaimedFailures() {
    for (ReportedFailure& failure : watch.Failures()) {
        if (failure.claimed)
            continue;
        // Marked before the throw, so the same failure does not block the next action too. One is
        // thrown per call: with two unclaimed failures and a source that goes on, two successive
        // actions are held back.
        failure.claimed = true; // reported once
        throw PlacedFailure(failure.where.empty() ? failure.text : failure.where + ": " + failure.text);
    }
}

void Runner::State::BeginAction() {
    segmentStart = Transcript().Size();
    listCallStart = DG::Driver::ListCallMark();
}

void Runner::State::Note(const std::string& text) {
    Transcript().Add(Bench::LineKind::Note, text);
}

void Runner::State::Answer(const std::string& text) {
    Note(text);
    // With an output stream set, the watch prints the transcript there, and the note would appear
    // twice if it were written here as well.
    if (options.out == nullptr && options.answers != nullptr)
        *options.answers << text << '\n' << std::flush;
}

// Help text goes to its own stream if there is one, and is not added to the transcript. No line
// end is added.
void Runner::State::Print(const std::string& text) {
    std::ostream* to = options.help != nullptr ? options.help : options.out;
    if (to != nullptr)
        *to << text << std::flush;
}

std::string Runner::State::Where(const Command& command) const {
    return source == nullptr ? std::string() : source->Where(command);
}

// Relative paths count from the base directory in the options, not from the process's working
// directory. Whether the file exists is not checked here.
std::filesystem::path Runner::State::Resolve(const std::string& path) const {
    const std::filesystem::path given = Bench::PathFromUtf8(path);
    return given.is_absolute() ? given : options.baseDirectory / given;
}

Runner::Runner(Bench::Host& host, RunnerOptions options)
    : state(std::make_unique<State>(host, std::move(options))) {}

// Defined here, where State is a complete type, as the unique_ptr needs to delete it.
Runner::~Runner() = default;

// The runner's own allocations never use up the count of `fail-allocation`: only the module's count.
RunResult Runner::Run(CommandSource& source) {
    const Bench::Host::BenchWork benchWork(state->host);
    state->source = &source;
    // Lets the toolkit fetch the user's next action while a command below is still waiting in a
    // modal window. The previous source is put back after the loop.
    const DG::Driver::StepSource previous = DG::Driver::SetStepSource([this] { return state->Step(); });
    while (!state->stopped) {
        std::optional<Command> command = source.Next(FrontWindowName());
        if (!command)
            break;
        state->RunCaught(*command);
    }
    DG::Driver::SetStepSource(previous);
    // Also done after a failed run, so the module is still released and unloaded.
    Quit(source);
    return state->Result();
}

// Runs a single command and leaves the module as it is, so a caller can give several in turn and
// end with Quit. Further commands are taken from the source only if this one opens a window that
// waits.
RunResult Runner::RunOne(const Command& command, CommandSource& source) {
    const Bench::Host::BenchWork benchWork(state->host);
    state->source = &source;
    const DG::Driver::StepSource previous = DG::Driver::SetStepSource([this] { return state->Step(); });
    state->RunCaught(command);
    DG::Driver::SetStepSource(previous);
    return state->Result();
}

RunResult Runner::Quit(CommandSource& source) {
    const Bench::Host::BenchWork benchWork(state->host);
    state->source = &source;
    try {
        // With no command under way, a failure reported during release or unloading is not blamed
        // on a script line.
        state->executing.clear();
        state->BeginAction();
        if (state->host.GetPhase() == Bench::Phase::Running)
            state->host.Release();
        if (state->host.IsLoaded())
            state->host.Unload();
        // The last chance for a reported failure: no further action follows that would bring it
        // up.
        state->RequireNoUnclaimedFailures();
    } catch (const PlacedFailure& failure) {
        state->Record(failure.what());
    } catch (const std::exception& error) {
        state->Record(error.what());
    }
    return state->Result();
}

} // namespace Script
