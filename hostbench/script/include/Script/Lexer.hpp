// Splits one script line into tokens.
//
// Words and numbers end at white space; a text runs from one double quote to the next unescaped one and may
// hold the escapes that Bench::Quoted writes: \" \\ \n \r \t and \xHH for the other control characters.
// A # outside a text starts a comment that runs to the end of the line.
#pragma once

#include "Script/Token.hpp"

#include <stdexcept>
#include <string_view>
#include <vector>

namespace Script {

// A line that cannot be split; column counts bytes from 1.
class LexError : public std::runtime_error {
public:
    LexError(std::size_t column, const std::string& message) : std::runtime_error(message), column(column) {}
    std::size_t column;
};

// Throws LexError for an unterminated text, an unknown escape, a text that is not valid UTF-8, a quote
// inside a word, or a number that is malformed or does not fit into 64 bits.
std::vector<Token> Tokenize(std::string_view line);

// Whether the bytes form valid UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// A text as a script writes it, which Tokenize reads back exactly: Bench::Quoted.
std::string Quote(std::string_view text);

} // namespace Script
