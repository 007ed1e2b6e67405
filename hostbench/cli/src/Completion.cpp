/*
 * Works out what may stand at the cursor by reading the typed line against the script grammar.
 * Split separates the finished words from the one being typed; AddForCommand finds the command
 * they name, and AddForArguments replays its arguments to see which parameter or option value
 * comes next. These steps gather candidates without regard to the unfinished word, and
 * CompleteArgument then filters, sorts and removes repeats. NamesNow supplies the names of layers,
 * windows and the like as copies, so they are as current as its last call.
 */
#include "Completion.hpp"

#include <Bench/Events.hpp>
#include <Bench/Host.hpp>
#include <DG/Driver.hpp>
#include <Script/Grammar.hpp>
#include <Script/Lexer.hpp>
#include <Script/Vocabulary.hpp>

#include <algorithm>
#include <optional>
#include <span>

namespace Cli {

namespace {

using Script::CommandSyntax;
using Script::OptionSyntax;
using Script::ParamSyntax;

// A line cut at the cursor: the arguments typed whole, and the one being typed.
struct TypedLine {
    std::vector<std::string> whole; // words as typed; texts with their quotes
    std::string_view current;       // "" right after a space
    bool inComment = false;
};

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

// The end of the text that starts at `open` (a quote), just after its closing quote; npos while it is open.
std::size_t TextEnd(std::string_view line, std::size_t open) {
    for (std::size_t i = open + 1; i < line.size(); ++i) {
        // Skips the escaped character, so that \" does not end the text.
        if (line[i] == '\\')
            ++i;
        else if (line[i] == '"')
            return i + 1;
    }
    return std::string_view::npos;
}

TypedLine Split(std::string_view line) {
    TypedLine typed;
    std::size_t pos = 0;
    while (true) {
        while (pos < line.size() && IsSpace(line[pos]))
            ++pos;
        if (pos == line.size())
            return typed;
        // Starts a comment only at the beginning of a word; inside a word or a quoted text '#' is
        // an ordinary character.
        if (line[pos] == '#') {
            typed.inComment = true;
            return typed;
        }
        std::size_t end = pos;
        if (line[pos] == '"')
            end = TextEnd(line, pos);
        else
            while (end < line.size() && !IsSpace(line[end]))
                ++end;
        // A word that reaches the cursor is still being typed, even a text whose quote is closed.
        // Only something after it, such as a space, makes it whole.
        if (end == std::string_view::npos || end == line.size()) {
            // A view into `line`, not a copy, so the line must outlive the result.
            // ArgumentBeingTyped hands this view on to its caller.
            typed.current = line.substr(pos);
            return typed;
        }
        typed.whole.emplace_back(line.substr(pos, end - pos));
        pos = end;
    }
}

void AddQuoted(const std::vector<std::string>& names, std::vector<std::string>& out) {
    // Candidates carry their quotes because the word being typed is compared with its opening
    // quote.
    for (const std::string& name : names)
        out.push_back(Script::Quote(name));
}

// The first words of the commands, or the second words of those that begin with `first`.
void AddCommandWords(std::optional<std::string_view> first, std::vector<std::string>& out) {
    // For the verb "fault clear" this gives "fault" without `first`, and "clear" when `first` is
    // "fault". Verbs that share a first word add it repeatedly; CompleteArgument drops the
    // repeats.
    for (const CommandSyntax& syntax : Script::Grammar()) {
        const std::string_view verb = syntax.verb;
        const std::size_t space = verb.find(' ');
        if (!first)
            out.emplace_back(verb.substr(0, space));
        else if (space != std::string_view::npos && verb.substr(0, space) == *first)
            out.emplace_back(verb.substr(space + 1));
    }
}

void AddOptionKeywords(const CommandSyntax& syntax, std::vector<std::string>& out) {
    for (const OptionSyntax& option : syntax.options)
        out.emplace_back(option.keyword);
}

bool Contains(std::string_view display, std::string_view what) {
    return display.find(what) != std::string_view::npos;
}

// What a parameter may be, as far as the bench knows names for it.
void AddValues(const ParamSyntax& param, const CompletionNames& names, std::vector<std::string>& out) {
    // The tests are independent, not alternatives: a parameter that takes several kinds of value
    // collects the names for each.
    const std::string_view display = param.display;
    if (Contains(display, "LAYER"))
        AddQuoted(names.layers, out);
    if (Contains(display, "COMBINATION"))
        AddQuoted(names.combinations, out);
    if (Contains(display, "LABEL"))
        AddQuoted(names.buttons, out);
    if (display == "ID|\"TEXT\"") // a menu command
        AddQuoted(names.menus, out);
    if (display.starts_with("ROW"))
        AddQuoted(names.rows, out);
    if (Contains(display, "TITLE"))
        AddQuoted(names.windows, out);
    if (param.operation)
        for (const Script::OperationName& operation : Script::Operations())
            out.emplace_back(operation.function);
    if (param.hostCode)
        for (const Script::NamedCode& code : Script::HostCodeNames())
            out.emplace_back(code.name);
    if (display == "EVENT")
        for (const Bench::NamedProjectEvent& event : Bench::NamedProjectEvents())
            out.emplace_back(event.name);
    if (param.rest == ParamSyntax::Rest::States)
        for (const char* word : {"hidden", "shown", "locked", "unlocked", "wireframe", "solid", "group"})
            out.emplace_back(word);
    if (param.accepts & ParamSyntax::Word)
        out.insert(out.end(), param.words.begin(), param.words.end());
}

const OptionSyntax* FindOption(const CommandSyntax& syntax, std::string_view keyword) {
    for (const OptionSyntax& option : syntax.options)
        if (option.keyword == keyword)
            return &option;
    return nullptr;
}

bool IsRest(const ParamSyntax& param) {
    return param.rest != ParamSyntax::Rest::None;
}

// Declared ahead because a parameter can itself be a command, which makes this function and
// AddForArguments call each other.
void AddForCommand(std::span<const std::string> words, const CompletionNames& names,
                   std::vector<std::string>& out);

// The arguments after the command's words: which parameter the next one fills.
void AddForArguments(const CommandSyntax& syntax, std::span<const std::string> args,
                     const CompletionNames& names, std::vector<std::string>& out) {
    // `param` is the next positional parameter, `optionValues` the values of the option last seen,
    // and `value` the next of those. Example: with parameters A and B and an option K of one
    // value, the arguments "a K 1" leave `param` at 1 and K used up, so B is offered.
    std::size_t param = 0;
    const std::vector<ParamSyntax>* optionValues = nullptr;
    std::size_t value = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const OptionSyntax* option = FindOption(syntax, args[i]);
        if (optionValues != nullptr && value < optionValues->size()) {
            // A value that takes the rest of the line (layer states) runs until the next keyword.
            if (!IsRest((*optionValues)[value])) {
                // A single value is taken as it stands, even if it is spelled like a keyword.
                ++value;
                continue;
            }
            if (option == nullptr)
                continue;
        }
        // Reached when the option has all its values, or when a keyword ends a value that takes
        // the rest; the argument is then read afresh.
        optionValues = nullptr;
        if (option != nullptr) {
            optionValues = &option->values;
            value = 0;
            continue;
        }
        if (param < syntax.params.size()) {
            // From here on the line is a command of its own, so its words are judged by that
            // command's grammar.
            if (syntax.params[param].rest == ParamSyntax::Rest::Command)
                return AddForCommand(args.subspan(i), names, out);
            // A parameter that takes the rest stays current and absorbs the following words.
            // Arguments beyond the last parameter are ignored.
            if (!IsRest(syntax.params[param]))
                ++param;
        }
    }
    if (optionValues != nullptr && value < optionValues->size()) {
        AddValues((*optionValues)[value], names, out);
        // An option still waiting for a single value allows nothing else here. A value that takes
        // the rest may also be ended by a keyword.
        if (!IsRest((*optionValues)[value]))
            return;
    } else if (param < syntax.params.size()) {
        const ParamSyntax& next = syntax.params[param];
        if (next.rest == ParamSyntax::Rest::Command)
            return AddForCommand({}, names, out);
        AddValues(next, names, out);
        // A required parameter must come before any keyword; an optional or open-ended one may be
        // followed or replaced by an option.
        if (!next.optional && !IsRest(next))
            return;
    }
    AddOptionKeywords(syntax, out);
}

// `words` are what was typed whole of a command line: its command's words, then its arguments.
void AddForCommand(std::span<const std::string> words, const CompletionNames& names,
                   std::vector<std::string>& out) {
    if (words.empty())
        return AddCommandWords(std::nullopt, out);
    if (words[0] == "help") { // help takes a command's words
        if (words.size() == 1)
            AddCommandWords(std::nullopt, out);
        else if (words.size() == 2)
            AddCommandWords(words[1], out);
        return;
    }
    // The two-word command is tried first; otherwise "fault clear" would be read as "fault" with
    // the argument "clear".
    if (words.size() >= 2)
        if (const CommandSyntax* two = Script::FindCommand(words[0] + " " + words[1]))
            return AddForArguments(*two, words.subspan(2), names, out);
    if (words.size() == 1)
        AddCommandWords(words[0], out); // "fault" is a command and begins "fault clear"
    // An unknown command adds nothing, so the line gets no completions.
    if (const CommandSyntax* one = Script::FindCommand(words[0]))
        AddForArguments(*one, words.subspan(1), names, out);
}

std::vector<std::string> Labels(const DG::Driver::WindowRef& window, DG::Driver::ItemKind kind) {
    std::vector<std::string> labels;
    // Items without text are left out, as there is no label to offer for them.
    for (const DG::Driver::ItemRef& item : window.Items())
        if (item.Kind() == kind && !item.Text().empty())
            labels.push_back(item.Text());
    return labels;
}

} // namespace

CompletionNames NamesNow(const Bench::Host* host) {
    CompletionNames names;
    // Without a host the project and menu names stay empty, but the window names below are still
    // collected.
    if (host != nullptr) {
        for (const Bench::Layer& layer : host->GetProject().Layers())
            names.layers.push_back(layer.name.ToUtf8());
        for (const Bench::LayerCombination& combination : host->GetProject().Combinations())
            names.combinations.push_back(combination.name.ToUtf8());
        for (const Bench::Menu& menu : host->Menus())
            names.menus.push_back(menu.text);
    }
    const DG::Driver::WindowRef front = DG::Driver::WindowRef::Front();
    // An alert in front contributes neither buttons nor rows, though its title can still be listed
    // below.
    if (front.Exists() && front.Kind() != DG::Driver::WindowKind::Alert) {
        names.buttons = Labels(front, DG::Driver::ItemKind::Button);
        if (const DG::Driver::ItemRef list = front.List(); list.Exists())
            names.rows = list.Rows();
    }
    for (const DG::Driver::WindowRef& window : DG::Driver::WindowRef::All())
        if (!window.Title().empty())
            names.windows.push_back(window.Title());
    return names;
}

std::vector<std::string> CompleteArgument(std::string_view line, const CompletionNames& names) {
    const TypedLine typed = Split(line);
    std::vector<std::string> candidates;
    if (typed.inComment)
        return candidates;
    AddForCommand(typed.whole, names, candidates);
    // Compares the whole unfinished word, so `"Fen` keeps `"Fenster und Türen"`. After a space the
    // word is empty and everything stays.
    std::erase_if(candidates,
                  [&](const std::string& candidate) { return !candidate.starts_with(typed.current); });
    // Sorting must come first, because std::unique removes only neighbouring repeats.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    return candidates;
}

std::string_view ArgumentBeingTyped(std::string_view line) {
    return Split(line).current;
}

} // namespace Cli
