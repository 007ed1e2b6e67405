// The script language typed line by line, with line editing and history.
#pragma once

#include <Bench/Host.hpp>
#include <Script/Runner.hpp>

#include <cstddef>
#include <string>

namespace Cli {

// Reads from the terminal with line editing (history in ~/.qmr_history, each line written as it is entered,
// the latest 1000 kept; Tab completes command words and the names of layers, combinations and window items,
// see Completion.hpp; Ctrl-C drops the line being typed), or plain lines when standard input is not a
// terminal. A line that does not parse, or a command that fails, is reported and the shell reads on; "quit",
// "exit" or the end of input end it, a modal window that waits included.
class ShellSource : public Script::CommandSource {
public:
    ShellSource();
    ShellSource(const ShellSource&) = delete;
    ShellSource& operator=(const ShellSource&) = delete;

    std::optional<Script::Command> Next(const std::string& front) override;
    std::string Where(const Script::Command&) const override { return ""; }
    bool StopsAtFailure() const override { return false; }
    void Report(const std::string& message) override;
    std::string WhyEnded() const override { return endedBy.empty() ? CommandSource::WhyEnded() : endedBy; }

    std::size_t FailureCount() const { return failures; }
    // The host whose project Tab completes names from (null: none).
    void CompleteFrom(const Bench::Host* host) { completionHost = host; }
    const Bench::Host* CompletionHost() const { return completionHost; }

private:
    std::optional<std::string> ReadLine(const std::string& prompt);

    bool interactive;
    std::string historyFile;
    std::size_t lineNumber = 0;
    std::size_t failures = 0;
    bool ended = false;  // by `quit` or the end of input
    std::string endedBy; // "`quit` ended the session"; empty at the end of input
    const Bench::Host* completionHost = nullptr;
};

} // namespace Cli
