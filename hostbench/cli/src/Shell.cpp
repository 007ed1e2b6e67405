#include "Shell.hpp"

#include <Script/Parser.hpp>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

#include <editline/readline.h>

namespace Cli {

namespace {

std::string HistoryPath() {
    const char* home = std::getenv("HOME");
    return home != nullptr && *home != '\0' ? std::string(home) + "/.qmr_history" : std::string();
}

std::string Trimmed(const std::string& line) {
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

} // namespace

ShellSource::ShellSource() : interactive(isatty(STDIN_FILENO) != 0), historyFile(HistoryPath()) {
    if (!interactive)
        return;
    using_history();
    if (!historyFile.empty())
        read_history(historyFile.c_str());
    std::cout << "qmr-host shell: one command a line, `help` lists them, `quit` ends.\n";
}

ShellSource::~ShellSource() {
    if (interactive && !historyFile.empty())
        write_history(historyFile.c_str());
}

std::optional<std::string> ShellSource::ReadLine(const std::string& prompt) {
    if (!interactive) {
        std::string line;
        if (!std::getline(std::cin, line))
            return std::nullopt;
        return line;
    }
    char* raw = readline(prompt.c_str());
    if (raw == nullptr)
        return std::nullopt;
    std::string line(raw);
    std::free(raw);
    if (!Trimmed(line).empty())
        add_history(line.c_str());
    return line;
}

std::optional<Script::Command> ShellSource::Next(const std::string& front) {
    const std::string prompt = front.empty() ? "qmr> " : "qmr [" + front + "]> ";
    while (std::optional<std::string> line = ReadLine(prompt)) {
        ++lineNumber;
        const std::string command = Trimmed(*line);
        if (command == "quit" || command == "exit")
            return std::nullopt;
        try {
            if (std::optional<Script::Command> parsed = Script::ParseLine(*line, lineNumber))
                return parsed;
        } catch (const Script::ParseError& error) {
            Report(error.what());
        }
    }
    return std::nullopt;
}

void ShellSource::Report(const std::string& message) {
    ++failures;
    std::cerr << (interactive ? "" : "line " + std::to_string(lineNumber) + ": ") << message << '\n';
}

} // namespace Cli
