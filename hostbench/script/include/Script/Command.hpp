// One parsed script line: the command's name, its arguments and its options.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Script {

// Layer state words of a line ("hidden locked group 2"). Only what the line names is set; a check compares
// only those, an edit changes only those.
struct LayerStateWords {
    std::optional<bool> hidden;
    std::optional<bool> locked;
    std::optional<bool> wireframe;
    std::optional<std::uint32_t> flags; // the whole flag word
    std::uint32_t setBits = 0;          // bits to be on
    std::uint32_t clearBits = 0;        // bits to be off
    std::optional<std::int32_t> group;  // intersection group

    bool IsEmpty() const;
    // The flag word after applying the named changes to `word`.
    std::uint32_t Apply(std::uint32_t word) const;
    // Whether `word` and `group` show every state this names.
    bool Matches(std::uint32_t word, std::int32_t group) const;
    // The words as a script writes them, in a fixed order.
    std::string ToString() const;
};

struct Command;

struct Arg {
    enum class Kind { Number, Text, Word, States, Texts, Flag, Command, Numbers, Calls };

    // One expected host call: the operation and, when given, a text its arguments contain.
    struct Call {
        std::string operation;
        std::optional<std::string> arguments;
    };

    Kind kind = Kind::Flag;
    std::int64_t number = 0;
    std::string text;                       // Text and Word
    LayerStateWords states;                 // States
    std::vector<std::string> texts;         // Texts
    std::shared_ptr<const Command> command; // Command: a nested line ("expect refused click 3")
    std::vector<std::int64_t> numbers;      // Numbers: host codes
    std::vector<Call> calls;                // Calls

    bool IsNumber() const { return kind == Kind::Number; }
    bool IsText() const { return kind == Kind::Text; }
    bool IsWord(const char* word) const { return kind == Kind::Word && text == word; }
    std::string ToString() const;
};

struct Command {
    std::string verb;      // the command's words, e.g. "layer hide"
    std::vector<Arg> args; // positional arguments in order; a missing optional one is absent
    std::map<std::string, std::vector<Arg>> options; // keyword to its values; a flag option has none
    std::size_t line = 0; // 1-based line in its file; 0 for a line typed into the shell

    bool Has(std::size_t position) const { return position < args.size(); }
    bool HasOption(const std::string& keyword) const { return options.contains(keyword); }
    // The option's value at `position`, or null when the option is not given.
    const Arg* Option(const std::string& keyword, std::size_t position = 0) const;
    // The canonical form: single spaces, texts quoted, host codes as signed decimals, options in name order.
    std::string ToString() const;
};

} // namespace Script
