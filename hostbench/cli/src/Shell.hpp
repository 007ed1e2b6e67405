// The script language typed line by line, with line editing and history.
#pragma once

#include <Bench/Host.hpp>
#include <Script/Runner.hpp>

#include <cstddef>
#include <string>

namespace Cli {

// Reads from the terminal with line editing (history in ~/.qmr_history; Tab completes command words and the
// names of layers, combinations and window items, see Completion.hpp), or plain lines when standard input
// is not a terminal. A line that does not parse, or a command that fails, is reported and the shell reads on;
// "quit", "exit" or the end of input end it.
class ShellSource : public Script::CommandSource {
public:
    ShellSource();
    ~ShellSource() override;
    ShellSource(const ShellSource&) = delete;
    ShellSource& operator=(const ShellSource&) = delete;

    std::optional<Script::Command> Next(const std::string& front) override;
    std::string Where(const Script::Command&) const override { return ""; }
    bool StopsAtFailure() const override { return false; }
    void Report(const std::string& message) override;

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
    const Bench::Host* completionHost = nullptr;
};

} // namespace Cli
