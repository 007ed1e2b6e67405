// The runner's inner state, shared by the files that carry out the commands.
#pragma once

#include "Script/Runner.hpp"
#include "Watch.hpp"

#include <Bench/Host.hpp>
#include <DG/Driver.hpp>
#include <GSRoot/UniString.hpp>

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Script {

// A command that could not be carried out or a check that did not hold; the text is the whole message.
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failure whose text already says where it happened ("x.qmr:12: ...").
class PlacedFailure : public Failure {
public:
    using Failure::Failure;
};

// Throws "expected <expected>, saw <saw>".
[[noreturn]] void Expected(const std::string& expected, const std::string& saw);

using CommandHandler = void (*)(Runner::State& state, const Command& command);
using HandlerTable = std::map<std::string_view, CommandHandler>;

// Each file adds the handlers of its commands.
void AddModuleHandlers(HandlerTable& table);
void AddProjectHandlers(HandlerTable& table);
void AddHostHandlers(HandlerTable& table);
void AddUserHandlers(HandlerTable& table);
void AddFaultHandlers(HandlerTable& table);
void AddOutputHandlers(HandlerTable& table);
void AddTranscriptCheckHandlers(HandlerTable& table);
void AddStateCheckHandlers(HandlerTable& table);
void AddWindowCheckHandlers(HandlerTable& table);

struct Runner::State {
    State(Bench::Host& host, RunnerOptions options);
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    Bench::Host& host;
    RunnerOptions options;
    Watch watch;
    HandlerTable handlers;

    CommandSource* source = nullptr;
    std::vector<const Command*> executing; // the commands under way, the innermost last
    std::size_t segmentStart = 0;          // the transcript line where the latest action began
    UInt64 listCallStart = 0;              // the toolkit's list call mark when it began
    int modalDepth = 0;                    // how many modal windows are waiting for the user
    std::optional<Bench::PaletteMessageResult> lastPalette;
    std::optional<std::string> firstFailure;
    bool stopped = false;
    std::size_t checksHeld = 0;

    // Carries out a command; throws Failure, Bench::Error or DG::Driver::Refused.
    void Execute(const Command& command);
    // Execute, with every failure caught: recorded (and the run stopped) for a script, reported for the
    // shell. Returns false when the run must stop.
    bool RunCaught(const Command& command);
    // The toolkit's step source: one command from the source. Never throws.
    bool Step();
    // Fails for a toolkit failure or misbehaviour that no `expect failure` claimed.
    void RequireNoUnclaimedFailures();
    // Begins a new stretch of transcript that the following checks look at.
    void BeginAction();
    void Record(const std::string& failure);
    RunResult Result() const;

    Bench::Transcript& Transcript() { return host.GetTranscript(); }
    void Note(const std::string& text);
    // A note that answers a question (project show, menus): also printed when the transcript is not.
    void Answer(const std::string& text);
    // Help text, outside the transcript.
    void Print(const std::string& text);
    std::string Where(const Command& command) const;
    std::filesystem::path Resolve(const std::string& path) const;
};

// Names as the host keeps them.
GS::UniString ToUniString(const std::string& utf8);

} // namespace Script
