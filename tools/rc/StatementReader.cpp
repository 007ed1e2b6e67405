/*
 * Hands out the tokens of one statement in order, checking the kind and range of each. `next` is
 * the only state that changes; Word, String and Number advance it through Take, while TakeWord
 * advances it only on a match. Statement and file name are held by reference, so both must outlive
 * the reader.
 */
#include "StatementReader.hpp"

#include <charconv>
#include <optional>

namespace rc {

namespace {

std::string Describe(const Token& token) {
    return token.kind == Token::Kind::String ? "\"" + token.text + "\"" : "'" + token.text + "'";
}

// Decimal with an optional '-', or hexadecimal after "0x".
std::optional<std::int64_t> ParseInteger(std::string_view text) {
    int base = 10;
    // A lone "0x" is too short for this branch; it is read as decimal, stops at the x and is
    // refused.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole text must be used up, so "12px" fails. from_chars would accept a minus after the
    // prefix, hence the separate check that refuses "0x-5".
    if (error != std::errc() || end != text.data() + text.size() || text.empty() ||
        (base == 16 && text[0] == '-')) {
        return std::nullopt;
    }
    return value;
}

} // namespace

void StatementReader::Fail(const std::string& message) const {
    throw SourceError(file, statement.line, message);
}

const Token& StatementReader::Take(std::string_view what) {
    if (AtEnd()) {
        Fail("missing " + std::string(what));
    }
    return statement.tokens[next++];
}

std::string StatementReader::Word(std::string_view what) {
    const Token& token = Take(what);
    if (token.kind != Token::Kind::Word) {
        Fail("expected " + std::string(what) + ", found the string " + Describe(token));
    }
    return token.text;
}

std::string StatementReader::String(std::string_view what) {
    const Token& token = Take(what);
    if (token.kind != Token::Kind::String) {
        Fail("expected " + std::string(what) + " as a quoted string, found " + Describe(token));
    }
    return token.text;
}

std::int64_t StatementReader::Number(std::string_view what, std::int64_t minimum, std::int64_t maximum) {
    const Token& token = Take(what);
    // A quoted number such as "12" is a string and is refused like any other bad number.
    const auto value = token.kind == Token::Kind::Word ? ParseInteger(token.text) : std::nullopt;
    if (!value || *value < minimum || *value > maximum) {
        Fail("bad number " + Describe(token) + " for " + std::string(what) +
             ": expected a whole number from " + std::to_string(minimum) + " to " + std::to_string(maximum));
    }
    return *value;
}

bool StatementReader::NextIsString() const {
    return !AtEnd() && statement.tokens[next].kind == Token::Kind::String;
}

bool StatementReader::TakeWord(std::string_view word) {
    // A quoted token never matches, so the text "extra" is not taken for the clause.
    if (AtEnd() || statement.tokens[next].kind != Token::Kind::Word || statement.tokens[next].text != word) {
        return false;
    }
    ++next;
    return true;
}

void StatementReader::ExpectEnd() {
    if (!AtEnd()) {
        Fail("unexpected " + Describe(statement.tokens[next]) + " at the end of the line");
    }
}

} // namespace rc
