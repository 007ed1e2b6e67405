// Turns script text into commands, checking every line against the grammar before anything runs.
#pragma once

#include "Script/Command.hpp"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Script {

// The longest line and the largest script the parser takes; beyond them it refuses with the place.
constexpr std::size_t MaxLineBytes = std::size_t{1024} * 1024;
constexpr std::size_t MaxScriptBytes = std::size_t{16} * 1024 * 1024;

// A line that is not a valid command. The message says what was expected and what was seen, and ends with
// the command's usage where the command is known.
class ParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses one line. Blank lines and comments give nothing. `lineNumber` goes into the command. A line of
// more than MaxLineBytes is refused.
std::optional<Command> ParseLine(std::string_view line, std::size_t lineNumber = 0);

struct Program {
    std::string file; // as messages name it
    std::vector<Command> commands;
};

// A program with a bad line: "file:line: message"; line 0 is the script as a whole: "file: message".
class ProgramError : public std::runtime_error {
public:
    ProgramError(const std::string& file, std::size_t line, const std::string& message);
    std::string file;
    std::size_t line;
    std::string message;
};

// Parses a whole script; throws ProgramError for the first bad line, or for a script of more than
// MaxScriptBytes.
Program ParseProgram(std::string_view text, const std::string& file);

} // namespace Script
