/*
 * Builds the help text from the command grammar, so that usage lines, summaries and examples come
 * from one source. Blank input gives an overview sorted by group, and a full command gives its
 * usage, summary and example. Other words are tried as the start of longer verbs, and an empty
 * optional reports that nothing matched.
 */
#include "Script/Help.hpp"

#include "Script/Grammar.hpp"

namespace Script {

namespace {

// The overview prints groups in this order, and a command whose group is not listed here would not
// appear in it.
constexpr CommandGroup groups[] = {CommandGroup::Module, CommandGroup::Project, CommandGroup::Host,
                                   CommandGroup::User,   CommandGroup::Fault,   CommandGroup::Output,
                                   CommandGroup::Check};

std::string Indented(std::string_view lines, std::string_view indent) {
    std::string out;
    while (!lines.empty()) {
        const std::size_t end = lines.find('\n');
        out += std::string(indent) + std::string(lines.substr(0, end)) + "\n";
        // The last line may lack a newline; the whole rest is then removed, which ends the loop.
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
    }
    return out;
}

std::string OneLine(const CommandSyntax& syntax) {
    std::string usage = syntax.Usage();
    constexpr std::size_t column = 44;
    // A usage of 40 characters gets 4 spaces so the summary starts at the column; one of 44 or
    // more gets two spaces, so the texts never touch.
    usage += usage.size() < column ? std::string(column - usage.size(), ' ') : std::string("  ");
    return "  " + usage + std::string(syntax.summary) + "\n";
}

} // namespace

std::string HelpOverview() {
    std::string out =
        "One command a line; # starts a comment; texts in double quotes. `help COMMAND` explains one.\n";
    for (const CommandGroup group : groups) {
        out += "\n" + std::string(GroupTitle(group)) + ":\n";
        for (const CommandSyntax& syntax : Grammar())
            if (syntax.group == group)
                out += OneLine(syntax);
    }
    return out;
}

std::optional<std::string> HelpFor(std::string_view words) {
    if (words.find_first_not_of(' ') == std::string_view::npos)
        return HelpOverview();
    if (const CommandSyntax* syntax = FindCommand(words)) {
        return "usage: " + syntax->Usage() + "\n" + std::string(syntax->summary) + "\nexample:\n" +
               Indented(syntax->example, "  ");
    }
    std::string family;
    // The added space limits matches to whole words: "expect" finds "expect exports", but not a
    // verb that merely begins with those letters.
    const std::string prefix = std::string(words) + " ";
    for (const CommandSyntax& syntax : Grammar())
        if (syntax.verb.starts_with(prefix))
            family += OneLine(syntax);
    if (family.empty())
        return std::nullopt;
    return family;
}

} // namespace Script
