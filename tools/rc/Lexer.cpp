/*
 * Cuts one line into tokens in a single pass. TokenizeLine looks at the character under `at` and
 * hands over to ReadString or ReadWord, which move `at` past what they took. Faults carry no
 * position here, as the lexer does not know the line number.
 */
#include "Lexer.hpp"

#include <stdexcept>

namespace rc {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

char ResolveEscape(char escaped) {
    switch (escaped) {
    case 'n':
        return '\n';
    case '"':
        return '"';
    case '\\':
        return '\\';
    default:
        throw std::invalid_argument(std::string("unknown escape '\\") + escaped +
                                    "' in a string (only \\n, \\\" and \\\\ are known)");
    }
}

// Reads the string that starts at the quote line[at]; leaves `at` behind its closing quote.
std::string ReadString(std::string_view line, std::size_t& at) {
    std::string text;
    // Skips the opening quote first. The text `"a\"b"` yields a"b, and a `#` in here is an
    // ordinary character.
    for (++at; at < line.size(); ++at) {
        const char c = line[at];
        if (c == '"') {
            ++at;
            return text;
        }
        if (c == '\\') {
            // A backslash as the last character has nothing to escape, so the string counts as not
            // closed.
            if (++at == line.size()) {
                break;
            }
            text.push_back(ResolveEscape(line[at]));
        } else {
            text.push_back(c);
        }
    }
    throw std::invalid_argument("string is not closed: a '\"' is missing before the end of the line");
}

// Must be called on a character that can belong to a word; otherwise `at` would not move and the
// loop in TokenizeLine would not end. A quote ends a word without a blank, so `a"b"` is two
// tokens.
std::string ReadWord(std::string_view line, std::size_t& at) {
    const std::size_t start = at;
    while (at < line.size() && !IsBlank(line[at]) && line[at] != '"' && line[at] != '#') {
        ++at;
    }
    return std::string(line.substr(start, at - start));
}

} // namespace

std::vector<Token> TokenizeLine(std::string_view line) {
    if (line.find('\0') != std::string_view::npos) {
        throw std::invalid_argument("line holds a NUL byte");
    }
    std::vector<Token> tokens;
    std::size_t at = 0;
    while (at < line.size()) {
        if (IsBlank(line[at])) {
            ++at;
        } else if (line[at] == '#') {
            break;
        } else if (line[at] == '"') {
            tokens.push_back({Token::Kind::String, ReadString(line, at)});
        } else {
            tokens.push_back({Token::Kind::Word, ReadWord(line, at)});
        }
    }
    return tokens;
}

} // namespace rc
