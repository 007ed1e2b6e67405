// What each command of the script language accepts: its words, arguments and options, with the summary and
// example that help and the documentation show. The parser, the help text and the runner all read this table,
// so a command's syntax is written down once.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace Script {

enum class CommandGroup { Module, Project, Host, User, Fault, Output, Check };

struct ParamSyntax {
    enum Accept : unsigned { Text = 1, Number = 2, Word = 4 };
    // How a parameter that ends the line consumes it.
    enum class Rest {
        None,
        States,  // layer state words
        Texts,   // quoted texts
        Words,   // bare words (help)
        Command, // a nested user action
        Codes,   // host codes, one at least
        Calls,   // operations, each optionally followed by a quoted text its arguments must contain
    };

    std::string_view display = {};            // how usage shows it: "LAYER" in quotes, N, on|off
    unsigned accepts = 0;                     // Accept bits
    std::vector<std::string_view> words = {}; // the words accepted; empty with Accept::Word: any word
    std::int64_t min = std::numeric_limits<std::int64_t>::min();
    std::int64_t max = std::numeric_limits<std::int64_t>::max();
    bool optional = false;
    bool hostCode = false;  // a host result code: a 32-bit number (hex bit pattern or signed) or a code name
    bool operation = false; // a host operation name, stored in its canonical spelling
    Rest rest = Rest::None;
};

struct OptionSyntax {
    std::string_view keyword;
    std::vector<ParamSyntax> values; // empty: a flag
};

struct CommandSyntax {
    std::string_view verb; // one or two words
    CommandGroup group;
    std::vector<ParamSyntax> params;
    std::vector<OptionSyntax> options;
    std::string_view summary;
    std::string_view example; // one or more lines, each a valid line of the language

    std::string Usage() const;
};

// Every command, in the order help lists them.
const std::vector<CommandSyntax>& Grammar();
// The command whose verb is exactly `verb`, or null.
const CommandSyntax* FindCommand(std::string_view verb);
// The heading help and the documentation use for a group.
std::string_view GroupTitle(CommandGroup group);

} // namespace Script
