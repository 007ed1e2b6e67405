/*
 * Checks script lines against the grammar and builds a Command from each. ParseProgram cuts the
 * script into lines and calls ParseLine, which has the Lexer split the line and gives the tokens
 * to a LineParser. That one finds the command's syntax from the first one or two words, then reads
 * positional arguments and last the options, moving one shared position forward through the
 * tokens. The first error ends everything: it starts as a LexError or ParseError, and ParseProgram
 * adds file and line to it as a ProgramError.
 */
#include "Script/Parser.hpp"

#include "Script/Grammar.hpp"
#include "Script/Lexer.hpp"
#include "Script/Vocabulary.hpp"

#include <algorithm>

namespace Script {

namespace {

constexpr std::int64_t UInt32Max = 4294967295LL;

std::string JoinNames(const std::vector<std::string_view>& names) {
    std::string joined;
    for (const std::string_view name : names)
        joined += (joined.empty() ? "" : ", ") + std::string(name);
    return joined;
}

std::vector<std::string_view> CodeNames() {
    std::vector<std::string_view> names;
    for (const NamedCode& each : HostCodeNames())
        names.push_back(each.name);
    return names;
}

std::vector<std::string_view> OperationFunctionNames() {
    std::vector<std::string_view> names;
    for (const OperationName& each : Operations())
        names.push_back(each.function);
    return names;
}

// What a parameter takes, for "expected ..." messages.
std::string DescribeAccepted(const ParamSyntax& param) {
    // These two come first because they narrow what `accepts` says: an operation would otherwise
    // be described as just "a word".
    if (param.operation)
        return "an operation name";
    if (param.hostCode)
        return "a host code (a number or a code name)";
    std::vector<std::string> kinds;
    if (param.accepts & ParamSyntax::Number)
        kinds.push_back("a number");
    if (param.accepts & ParamSyntax::Text)
        kinds.push_back("a quoted text");
    if (param.accepts & ParamSyntax::Word) {
        // A fixed set of words is listed by name in place of "a word".
        if (param.words.empty())
            kinds.push_back("a word");
        for (const std::string_view word : param.words)
            kinds.push_back(std::string(word));
    }
    std::string described;
    // Three kinds read "a number, a quoted text or a word": a comma between them, " or " before
    // the last.
    for (std::size_t i = 0; i < kinds.size(); ++i)
        described += (i == 0 ? "" : (i + 1 == kinds.size() ? " or " : ", ")) + kinds[i];
    return described;
}

// `pos` is the next token not yet used, and the parsing methods leave it behind what they took.
// `syntax` must be set before anything that calls Fail or looks for option keywords. The tokens
// are held by reference and must outlive the parser.
class LineParser {
public:
    LineParser(const std::vector<Token>& tokens, std::size_t first) : tokens(tokens), pos(first) {}

    Command Parse() {
        syntax = &MatchVerb();
        return ParseAfterVerb();
    }

private:
    // Kept apart from MatchVerb so that ParseNested can look at the verb's group between the two.
    // It returns only when all tokens are used up, since ParseOptions refuses leftovers.
    Command ParseAfterVerb() {
        Command command;
        command.verb = syntax->verb;
        ParsePositionals(command);
        ParseOptions(command);
        return command;
    }

    // Needs a token at `pos`: ParseLine returns early for an empty line, and ParseNested checks
    // for the end. Errors here carry no usage, because no syntax is known yet.
    const CommandSyntax& MatchVerb() {
        const Token& first = tokens[pos];
        if (first.kind != Token::Kind::Word)
            throw ParseError("a line must start with a command, saw " + first.Describe());
        // Two words are tried before one, so that a command whose first word is also a command by
        // itself is still found. A quoted text or a number is not taken as a second word.
        if (pos + 1 < tokens.size() && tokens[pos + 1].kind == Token::Kind::Word) {
            if (const CommandSyntax* two = FindCommand(first.text + " " + tokens[pos + 1].text)) {
                pos += 2;
                return *two;
            }
        }
        if (const CommandSyntax* one = FindCommand(first.text)) {
            ++pos;
            return *one;
        }
        throw ParseError(UnknownCommandMessage());
    }

    // Works from the most certain guess to the least. If the first word starts two-word commands,
    // only the second is missing or wrong. Otherwise the first word is taken as mistyped and its
    // closest match is tried: together with the second word, then as a full command, and last as a
    // first word whose commands `help` can list.
    std::string UnknownCommandMessage() const {
        const std::string& first = tokens[pos].text;
        if (const std::vector<std::string_view> followers = Followers(first); !followers.empty()) {
            const std::string second =
                pos + 1 < tokens.size() ? tokens[pos + 1].Describe() : "the end of the line";
            return "\"" + Abbreviated(first) + "\" must be followed by one of " + JoinNames(followers) +
                   ", saw " + second + TwoWordGuess(first);
        }
        const std::string message = "unknown command \"" + Abbreviated(first) + "\"";
        const std::string closest = ClosestName(first, CommandWords());
        if (closest.empty())
            return message + " (help lists the commands)";
        // For `layr hide` the closest word is "layer", and with "hide" after it the guess is
        // "layer hide".
        if (const std::string guess = TwoWordGuess(closest); !guess.empty())
            return message + guess;
        if (FindCommand(closest) != nullptr)
            return message + "; did you mean \"" + closest + "\"?";
        return message + "; did you mean \"" + closest + "\"? (help " + closest + " lists its commands)";
    }

    // What a mistyped first word may have meant: every command, and the first word of each of two words
    // ("layr" is "layer" mistyped, though no command is "layer" alone).
    static std::vector<std::string_view> CommandWords() {
        std::vector<std::string_view> words;
        for (const CommandSyntax& each : Grammar()) {
            words.push_back(each.verb);
            if (const std::size_t space = each.verb.find(' '); space != std::string_view::npos)
                words.push_back(each.verb.substr(0, space));
        }
        return words;
    }

    // The second words that make a command after `first`: add, hide... after "layer".
    static std::vector<std::string_view> Followers(std::string_view first) {
        std::vector<std::string_view> followers;
        // The space after `first` must be there, or "layer" would also match a longer word that
        // begins with it. The size test comes first so that the index stays inside the verb.
        for (const CommandSyntax& each : Grammar())
            if (each.verb.size() > first.size() && each.verb.starts_with(first) &&
                each.verb[first.size()] == ' ')
                followers.push_back(each.verb.substr(first.size() + 1));
        return followers;
    }

    // "; did you mean "layer hide"?" when `first` and the line's second word, as it is or mistyped, make a
    // command; else "".
    std::string TwoWordGuess(std::string_view first) const {
        if (pos + 1 >= tokens.size() || tokens[pos + 1].kind != Token::Kind::Word)
            return "";
        const std::string& second = tokens[pos + 1].text;
        const std::vector<std::string_view> followers = Followers(first);
        // An exact second word matters when the first was mistyped: in `layr hide` the word "hide"
        // is right and needs no guessing.
        const bool exact = std::find(followers.begin(), followers.end(), second) != followers.end();
        const std::string follower = exact ? second : ClosestName(second, followers);
        return follower.empty() ? "" : "; did you mean \"" + std::string(first) + " " + follower + "\"?";
    }

    // Reads `syntax`, so it may be called only once the verb is matched. As it never returns,
    // callers go on as if their check had held.
    [[noreturn]] void Fail(const std::string& message) const {
        throw ParseError(message + "; usage: " + syntax->Usage());
    }

    std::string Seen() const { return AtEnd() ? "the end of the line" : tokens[pos].Describe(); }

    bool AtEnd() const { return pos >= tokens.size(); }

    // Only a bare word can be a keyword; the same letters in quotes are a value. This is also what
    // ends optional arguments and most lists of open length.
    bool AtOptionKeyword() const {
        if (AtEnd() || tokens[pos].kind != Token::Kind::Word)
            return false;
        return std::any_of(syntax->options.begin(), syntax->options.end(),
                           [this](const OptionSyntax& option) { return option.keyword == tokens[pos].text; });
    }

    void ParsePositionals(Command& command) {
        for (const ParamSyntax& param : syntax->params) {
            // A parameter of open length adds its argument even when the list is empty.
            if (param.rest != ParamSyntax::Rest::None) {
                command.args.push_back(ParseRest(param));
                continue;
            }
            // The first optional parameter without a value ends the positionals, so `args` has no
            // gaps. A required one is not tested for a keyword: it goes to ParseValue, which
            // reports what is missing.
            if (param.optional && (AtEnd() || AtOptionKeyword()))
                break;
            command.args.push_back(ParseValue(param));
        }
    }

    // Options may come in any order, each once. Every token that remains after the positionals
    // must belong to one, so a surplus argument is reported here as unexpected.
    void ParseOptions(Command& command) {
        while (!AtEnd()) {
            if (!AtOptionKeyword())
                Fail("unexpected " + Seen());
            const OptionSyntax& option = FindOption(tokens[pos].text);
            if (command.options.contains(std::string(option.keyword)))
                Fail("\"" + std::string(option.keyword) + "\" is given twice");
            ++pos;
            // An option without values is stored with an empty list; that it is there is all it
            // says.
            std::vector<Arg> values;
            for (const ParamSyntax& param : option.values)
                values.push_back(param.rest == ParamSyntax::Rest::None ? ParseValue(param)
                                                                       : ParseRest(param));
            command.options.emplace(std::string(option.keyword), std::move(values));
        }
    }

    // The result of the search is used without a check, so AtOptionKeyword must have held for this
    // very token.
    const OptionSyntax& FindOption(const std::string& keyword) const {
        return *std::find_if(syntax->options.begin(), syntax->options.end(),
                             [&keyword](const OptionSyntax& option) { return option.keyword == keyword; });
    }

    // The token's kind must be one of those in `accepts`; nothing is converted from one kind to
    // another, so "5" in quotes is no number. `pos` moves on only after success, so that a failure
    // still shows the token at fault.
    Arg ParseValue(const ParamSyntax& param) {
        if (AtEnd())
            Fail("expected " + std::string(param.display) + " (" + DescribeAccepted(param) +
                 "), saw the end of the line");
        const Token& token = tokens[pos];
        Arg arg;
        if (token.kind == Token::Kind::Number && (param.accepts & ParamSyntax::Number)) {
            arg = NumberArg(param, token);
        } else if (token.kind == Token::Kind::Text && (param.accepts & ParamSyntax::Text)) {
            arg.kind = Arg::Kind::Text;
            arg.text = token.text;
        } else if (token.kind == Token::Kind::Word && (param.accepts & ParamSyntax::Word)) {
            arg = WordArg(param, token);
        } else {
            Fail("expected " + std::string(param.display) + " (" + DescribeAccepted(param) + "), saw " +
                 Seen());
        }
        ++pos;
        return arg;
    }

    Arg NumberArg(const ParamSyntax& param, const Token& token) const {
        // The number is tested as written, before a host code is folded to 32 bits, so the
        // parameter's range has to admit both ways of writing a code. 0x81060132 arrives as
        // 2164654386 and leaves as -2130312910.
        if (token.number < param.min || token.number > param.max)
            Fail(std::string(param.display) + " must be between " + std::to_string(param.min) + " and " +
                 std::to_string(param.max) + ", saw " + Abbreviated(token.text));
        Arg arg;
        arg.kind = Arg::Kind::Number;
        arg.number = token.number;
        if (param.hostCode) // a code written as its bit pattern (0x81060132) means the same as its signed
                            // value
            arg.number = static_cast<std::int32_t>(static_cast<std::uint32_t>(token.number));
        return arg;
    }

    Arg WordArg(const ParamSyntax& param, const Token& token) const {
        Arg arg;
        if (param.hostCode) {
            const auto code = FindHostCode(token.text);
            if (!code)
                Fail("unknown code name \"" + Abbreviated(token.text) +
                     "\" (known: " + JoinNames(CodeNames()) + ")");
            // A code name becomes a number, so that handlers see no difference between a code's
            // name and its value.
            arg.kind = Arg::Kind::Number;
            arg.number = *code;
            return arg;
        }
        if (param.operation) {
            const auto name = FindOperation(token.text);
            if (!name) {
                const std::string closest = ClosestName(token.text, OperationFunctionNames());
                Fail("unknown operation \"" + Abbreviated(token.text) + "\"" +
                     (closest.empty() ? " (known: " + JoinNames(OperationFunctionNames()) + ")"
                                      : "; did you mean \"" + closest + "\"?"));
            }
            arg.kind = Arg::Kind::Word;
            // Stored under the function name whichever spelling was used: getAttribute becomes
            // HostGetAttribute.
            arg.text = *name;
            return arg;
        }
        // An empty word list means that any word will do.
        if (!param.words.empty() &&
            std::find(param.words.begin(), param.words.end(), token.text) == param.words.end())
            Fail("expected " + std::string(param.display) + " (" + DescribeAccepted(param) + "), saw " +
                 Abbreviated(token.text));
        arg.kind = Arg::Kind::Word;
        arg.text = token.text;
        return arg;
    }

    // Callers come here for parameters with a `rest`; a plain one would be read as a single value.
    // A new kind of rest needs its case here.
    Arg ParseRest(const ParamSyntax& param) {
        switch (param.rest) {
        case ParamSyntax::Rest::States:
            return ParseStates(param);
        case ParamSyntax::Rest::Texts:
            return ParseTexts();
        case ParamSyntax::Rest::Words:
            return ParseWords();
        case ParamSyntax::Rest::Command:
            return ParseNested(param);
        case ParamSyntax::Rest::Codes:
            return ParseCodes(param);
        case ParamSyntax::Rest::Calls:
            return ParseCalls(param);
        case ParamSyntax::Rest::None:
            break;
        }
        return ParseValue(param);
    }

    // Reads states up to the end or the next option keyword. None at all is fine only for an
    // optional parameter.
    Arg ParseStates(const ParamSyntax& param) {
        Arg arg;
        arg.kind = Arg::Kind::States;
        while (!AtEnd() && !AtOptionKeyword())
            ParseState(arg.states);
        if (!param.optional && arg.states.IsEmpty())
            Fail("expected a layer state, saw " + Seen());
        return arg;
    }

    void ParseState(LayerStateWords& states) {
        const Token& token = tokens[pos];
        // A text or number becomes an empty word, which matches no state and so reaches the
        // failure at the end; "hidden" in quotes is refused this way.
        const std::string word = token.kind == Token::Kind::Word ? token.text : std::string();
        struct Switch {
            const char* on;
            const char* off;
            std::optional<bool> LayerStateWords::*member;
        };
        // Each row pairs the word for true and the word for false with the field they set.
        static constexpr Switch switches[] = {{"hidden", "shown", &LayerStateWords::hidden},
                                              {"locked", "unlocked", &LayerStateWords::locked},
                                              {"wireframe", "solid", &LayerStateWords::wireframe}};
        for (const Switch& each : switches) {
            if (word != each.on && word != each.off)
                continue;
            const bool on = word == each.on;
            // Repeating a word is allowed, its opposite is not: `hidden hidden` passes, `hidden
            // shown` fails. An unset field means that the script said nothing about it.
            if ((states.*each.member).has_value() && *(states.*each.member) != on)
                Fail(std::string("both ") + each.on + " and " + each.off + " are given");
            states.*each.member = on;
            ++pos;
            return;
        }
        if (word == "flags" || word == "set" || word == "clear") {
            ++pos;
            // The limits given to StateNumber are those of the 32-bit type, so the cast loses
            // nothing.
            const auto value = static_cast<std::uint32_t>(StateNumber(word, 0, UInt32Max));
            // A later `flags` replaces an earlier one, while `set` and `clear` collect bits: `set
            // 1 set 4` gives 5.
            if (word == "flags")
                states.flags = value;
            else if (word == "set")
                states.setBits |= value;
            else
                states.clearBits |= value;
            // Tested after each number, so the order does not matter: `set 5 clear 4` fails
            // because both hold bit 4.
            if ((states.setBits & states.clearBits) != 0)
                Fail("a bit is both set and cleared");
            return;
        }
        if (word == "group") {
            ++pos;
            states.group = static_cast<std::int32_t>(StateNumber(word, -2147483648LL, 2147483647LL));
            return;
        }
        Fail("expected a layer state (hidden, shown, locked, unlocked, wireframe, solid, flags N, set N, "
             "clear N, "
             "group N), saw " +
             Seen());
    }

    // `pos` stands behind the keyword, which the caller has already passed; `word` is here for the
    // messages.
    std::int64_t StateNumber(const std::string& word, std::int64_t min, std::int64_t max) {
        if (AtEnd() || tokens[pos].kind != Token::Kind::Number)
            Fail("expected a number after \"" + word + "\", saw " + Seen());
        const std::int64_t value = tokens[pos].number;
        if (value < min || value > max)
            Fail("\"" + word + "\" must be between " + std::to_string(min) + " and " + std::to_string(max) +
                 ", saw " + Abbreviated(tokens[pos].text));
        ++pos;
        return value;
    }

    // An empty list is accepted here, so what no texts mean is left to the command.
    Arg ParseTexts() {
        Arg arg;
        arg.kind = Arg::Kind::Texts;
        while (!AtEnd() && !AtOptionKeyword()) {
            if (tokens[pos].kind != Token::Kind::Text)
                Fail("expected a quoted text, saw " + Seen());
            arg.texts.push_back(tokens[pos++].text);
        }
        return arg;
    }

    Arg ParseCodes(const ParamSyntax& param) {
        // The copy keeps the parameter's range and host code rule but is read as one value, so
        // that ParseValue checks each code like any other, names included.
        ParamSyntax one = param; // each code as a single one
        one.rest = ParamSyntax::Rest::None;
        one.display = "CODE";
        Arg arg;
        arg.kind = Arg::Kind::Numbers;
        // At least one code is needed: the first pass runs even at the end of the line, where
        // ParseValue fails with "expected CODE".
        do
            arg.numbers.push_back(ParseValue(one).number);
        while (!AtEnd() && !AtOptionKeyword());
        return arg;
    }

    // OPERATION ["ARGS"] ..., none at all for "no calls".
    Arg ParseCalls(const ParamSyntax& param) {
        const ParamSyntax operation{.display = "OPERATION", .accepts = ParamSyntax::Word, .operation = true};
        Arg arg;
        arg.kind = Arg::Kind::Calls;
        while (!AtEnd() && !AtOptionKeyword()) {
            Arg::Call call{ParseValue(operation).text, std::nullopt};
            // A text belongs to the operation before it. Left out, `arguments` stays empty, which
            // differs from a given "". A second text in a row is refused, since the next turn
            // expects an operation.
            if (!AtEnd() && tokens[pos].kind == Token::Kind::Text)
                call.arguments = tokens[pos++].text;
            arg.calls.push_back(std::move(call));
        }
        if (!param.optional && arg.calls.empty())
            Fail("expected " + std::string(param.display) + ", saw " + Seen());
        return arg;
    }

    // Takes all words to the end of the line, option keywords included, and joins them with single
    // spaces, as two-word verbs are written.
    Arg ParseWords() {
        Arg arg;
        arg.kind = Arg::Kind::Word;
        while (!AtEnd()) {
            if (tokens[pos].kind != Token::Kind::Word)
                Fail("expected a command name, saw " + Seen());
            arg.text += (arg.text.empty() ? "" : " ") + tokens[pos++].text;
        }
        return arg;
    }

    // The action's verb is checked before anything after it is parsed, so that nested commands never
    // recurse deeper than one action, however long the line.
    Arg ParseNested(const ParamSyntax& param) {
        if (AtEnd())
            Fail("expected " + std::string(param.display) + " (a user action), saw the end of the line");
        // The nested parser reads the same tokens from here on but has its own position and
        // syntax, so its errors show the action's usage, not the outer command's.
        LineParser nested(tokens, pos);
        nested.syntax = &nested.MatchVerb();
        if (nested.syntax->group != CommandGroup::User)
            Fail("expected a user action (click, select, double-click, type, resize, close, acknowledge, "
                 "ok), saw " +
                 std::string(nested.syntax->verb));
        Command command = nested.ParseAfterVerb();
        // ParseAfterVerb has used every token or thrown, so the outer command has nothing left to
        // read.
        pos = tokens.size();
        Arg arg;
        arg.kind = Arg::Kind::Command;
        arg.command = std::make_shared<const Command>(std::move(command));
        return arg;
    }

    const std::vector<Token>& tokens;
    std::size_t pos;
    const CommandSyntax* syntax = nullptr;
};

} // namespace

std::optional<Command> ParseLine(std::string_view line, std::size_t lineNumber) {
    // Tested before the split, so that an overlong line costs no tokens.
    if (line.size() > MaxLineBytes)
        throw ParseError("the line has " + std::to_string(line.size()) + " bytes, more than the " +
                         std::to_string(MaxLineBytes) + " a line may have");
    std::vector<Token> tokens;
    try {
        tokens = Tokenize(line);
    } catch (const LexError& error) {
        // Turned into a ParseError so that callers have one type to catch; the column goes into
        // the message, as ParseError has no field for it.
        throw ParseError(std::string(error.what()) + " (column " + std::to_string(error.column) + ")");
    }
    if (tokens.empty())
        return std::nullopt;
    Command command = LineParser(tokens, 0).Parse();
    command.line = lineNumber;
    return command;
}

ProgramError::ProgramError(const std::string& file, std::size_t line, const std::string& message)
    : std::runtime_error(file + (line == 0 ? "" : ":" + std::to_string(line)) + ": " + message), file(file),
      line(line), message(message) {}

Program ParseProgram(std::string_view text, const std::string& file) {
    if (text.size() > MaxScriptBytes)
        throw ProgramError(file, 0,
                           "the script has more than the " + std::to_string(MaxScriptBytes) +
                               " bytes a script may have");
    // A UTF-8 byte order mark is no white space to the lexer and would become part of the first
    // word, making the first command unknown.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    Program program{file, {}};
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        // For a last line without a line break `end` is npos: the line is all that remains, and
        // the next step empties `text`, which ends the loop. From "a\r\nb" the first turn takes
        // "a\r" and leaves "b".
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // The carriage return of a Windows line end goes before the line is measured, so it does
        // not count towards MaxLineBytes.
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        try {
            // Blank and comment lines give no command but are counted, so that numbers in messages
            // match the file.
            if (auto command = ParseLine(line, lineNumber))
                program.commands.push_back(std::move(*command));
        } catch (const ParseError& error) {
            // Commands already read are dropped with `program`, so a script with one bad line
            // yields none.
            throw ProgramError(file, lineNumber, error.what());
        }
    }
    return program;
}

} // namespace Script
