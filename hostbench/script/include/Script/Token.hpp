// The pieces a script line is made of.
#pragma once

#include <Bench/Abbreviated.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace Script {

struct Token {
    enum class Kind {
        Word,   // a bare word: a command name, a keyword, an operation or event name
        Text,   // a quoted text, escapes resolved, valid UTF-8
        Number, // a decimal or 0x-hexadecimal integer, optionally negative
    };

    Kind kind = Kind::Word;
    std::string text;        // Word and Text: the characters; Number: as written
    std::int64_t number = 0; // Number only
    std::size_t column = 1;  // where the token starts, counted in bytes from 1

    // How the token reads in an error message: a word bare, a text quoted, a number as written; a long
    // one abbreviated.
    std::string Describe() const;
};

using Bench::Abbreviated;

} // namespace Script
