// Splits one line of a resource source into words and quoted strings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rc {

struct Token {
    enum class Kind { Word, String };
    Kind kind;
    std::string text; // a string's text with its escapes resolved
};

// The tokens of `line`, up to a `#` outside quotes. Throws std::invalid_argument with a message for an
// unterminated string, an unknown escape or a NUL byte.
std::vector<Token> TokenizeLine(std::string_view line);

} // namespace rc
