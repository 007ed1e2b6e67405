// One statement (a line's tokens) of a resource source, read field by field. Each read names the field it
// expects, so that a fault reads "missing width" or "bad number 'x' for width" at the statement's line.
#pragma once

#include "Lexer.hpp"
#include "SourceError.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rc {

struct Statement {
    int line = 0;
    std::vector<Token> tokens;
};

class StatementReader {
public:
    StatementReader(const Statement& statement, const std::string& file) : statement(statement), file(file) {}

    std::string Word(std::string_view what);
    std::string String(std::string_view what);
    std::int64_t Number(std::string_view what, std::int64_t minimum, std::int64_t maximum);

    bool AtEnd() const { return next == statement.tokens.size(); }
    bool NextIsString() const;
    // True, and the word consumed, when the next token is the word `word`.
    bool TakeWord(std::string_view word);
    // Fails unless every token has been read.
    void ExpectEnd();

    [[noreturn]] void Fail(const std::string& message) const;
    int Line() const { return statement.line; }
    const std::string& File() const { return file; }

private:
    const Token& Take(std::string_view what);

    const Statement& statement;
    const std::string& file;
    std::size_t next = 0;
};

} // namespace rc
