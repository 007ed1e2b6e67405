#include "Shell.hpp"

#include "Completion.hpp"
#include "CtrlC.hpp"

#include <Script/Parser.hpp>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <iostream>
#include <langinfo.h>
#include <unistd.h>

#include <editline/readline.h>

namespace Cli {

namespace {

// The history file keeps the latest lines, so that it does not grow without bound.
constexpr int HistoryLines = 1000;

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

// libedit's completion callbacks carry no context: the shell they complete for while it reads, and the
// matches of the latest Tab that NextMatch hands out.
const ShellSource* completing = nullptr;
std::vector<std::string> matches;

// What stands before the cursor. libedit counts the cursor in characters, its buffer holds multibyte text.
std::string LineBeforeCursor() {
    std::string line = rl_line_buffer != nullptr ? rl_line_buffer : "";
    if (rl_point >= rl_end)
        return line;
    std::mbstate_t state{};
    const char* next = line.c_str();
    std::size_t bytes = 0;
    for (int i = 0; i < rl_point && bytes < line.size(); ++i) {
        const std::size_t length = std::mbrlen(next + bytes, line.size() - bytes, &state);
        if (length == 0 || length > line.size())
            break;
        bytes += length;
    }
    return line.substr(0, bytes);
}

char* NextMatch(const char*, int state) {
    static std::size_t next = 0;
    next = state == 0 ? 0 : next;
    return next < matches.size() ? strdup(matches[next++].c_str()) : nullptr;
}

// libedit replaces the text after the last space before the cursor; a quoted name being typed may have
// begun before that space, so each candidate is cut to the part that replaces that word.
char** CompleteAtCursor(const char* word, int, int) {
    rl_attempted_completion_over = 1; // never file names
    const std::string line = LineBeforeCursor();
    const std::vector<std::string> candidates =
        CompleteArgument(line, NamesNow(completing != nullptr ? completing->CompletionHost() : nullptr));
    const std::size_t typedBefore =
        ArgumentBeingTyped(line).size() - std::min(ArgumentBeingTyped(line).size(), std::strlen(word));
    matches.clear();
    for (const std::string& candidate : candidates)
        matches.push_back(candidate.substr(std::min(typedBefore, candidate.size())));
    return matches.empty() ? nullptr : rl_completion_matches(word, NextMatch);
}

// The terminal opened once more, for reads that do not block: Ctrl-C empties the terminal's input, and may do
// so between the wait for a key and its read, which then finds nothing and waits again (and sees the Ctrl-C)
// instead of blocking. Standard input itself when the terminal cannot be opened again.
int KeyInput() {
    static const int input = [] {
        const char* terminal = ttyname(STDIN_FILENO);
        const int opened =
            terminal != nullptr ? open(terminal, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) : -1;
        return opened >= 0 ? opened : STDIN_FILENO;
    }();
    return input;
}

// The line editor's keys, a character at a time in the locale's encoding; EOF when Ctrl-C is pressed, before
// the wait for a key or during it, which makes the editor give up the line.
int ReadKey(FILE*) {
    std::mbstate_t state{};
    for (;;) {
        if (!CtrlC::WaitForInput(STDIN_FILENO))
            return EOF;
        char byte = 0;
        const ssize_t got = read(KeyInput(), &byte, 1);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (got != 1)
            return EOF;
        wchar_t character = 0;
        const std::size_t length = std::mbrtowc(&character, &byte, 1, &state);
        if (length == static_cast<std::size_t>(-2))
            continue; // more bytes to come
        if (length == static_cast<std::size_t>(-1))
            return static_cast<unsigned char>(byte); // not of the encoding: the byte as it is
        return static_cast<int>(character);
    }
}

// Typed umlauts need a character set that has them; the environment's, or else UTF-8.
void UseUtf8Input() {
    if (std::setlocale(LC_CTYPE, "") == nullptr || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

} // namespace

ShellSource::ShellSource() : interactive(isatty(STDIN_FILENO) != 0), historyFile(HistoryPath()) {
    if (!interactive)
        return;
    UseUtf8Input();
    static char wordBreaks[] = " \t";
    rl_basic_word_break_characters = wordBreaks;
    rl_completer_word_break_characters = wordBreaks;
    rl_attempted_completion_function = CompleteAtCursor;
    // Ctrl-C is the shell's own (CtrlC): it drops the line being typed.
    rl_catch_signals = 0;
    rl_getc_function = ReadKey;
    using_history();
    stifle_history(HistoryLines);
    if (!historyFile.empty())
        read_history(historyFile.c_str());
    std::cout << "qmr-host shell: one command a line, `help` lists them, `quit` ends.\n";
}

std::optional<std::string> ShellSource::ReadLine(const std::string& prompt) {
    if (!interactive) {
        std::string line;
        if (!std::getline(std::cin, line))
            return std::nullopt;
        return line;
    }
    char* raw = nullptr;
    for (;;) {
        const CtrlC ctrlC(CtrlC::Mode::LineEditor);
        completing = this;
        raw = readline(prompt.c_str());
        completing = nullptr;
        if (!CtrlC::Pressed())
            break;
        // The line typed so far is dropped, as other shells do; Ctrl-D or `quit` ends the shell.
        std::free(raw);
        std::cout << "^C\n" << std::flush;
    }
    if (raw == nullptr)
        return std::nullopt;
    std::string line(raw);
    std::free(raw);
    // Each line reaches the file as it is entered, so that no way of ending the shell loses it.
    if (!Trimmed(line).empty()) {
        add_history(line.c_str());
        if (!historyFile.empty())
            write_history(historyFile.c_str());
    }
    return line;
}

std::optional<Script::Command> ShellSource::Next(const std::string& front) {
    // Once the session ends, it stays ended: a window that waited is closed, and no line is read after.
    if (ended)
        return std::nullopt;
    const std::string prompt = front.empty() ? "qmr> " : "qmr [" + front + "]> ";
    while (std::optional<std::string> line = ReadLine(prompt)) {
        ++lineNumber;
        const std::string command = Trimmed(*line);
        if (command == "quit" || command == "exit") {
            ended = true;
            endedBy = "`" + command + "` ended the session";
            return std::nullopt;
        }
        try {
            if (std::optional<Script::Command> parsed = Script::ParseLine(*line, lineNumber))
                return parsed;
        } catch (const Script::ParseError& error) {
            Report(error.what());
        }
    }
    ended = true;
    return std::nullopt;
}

void ShellSource::Report(const std::string& message) {
    ++failures;
    std::cerr << (interactive ? "" : "line " + std::to_string(lineNumber) + ": ") << message << '\n';
}

} // namespace Cli
