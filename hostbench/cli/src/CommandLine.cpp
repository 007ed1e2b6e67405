/*
 * Parses the arguments with CLI11 and words the answer to whatever is left over. ParseCommandLine
 * lets each command collect unknown words, parses, then looks for leftovers from the deepest
 * chosen command up to the root. The first one found goes to UnexpectedArgumentMessage, which
 * picks the wording and may add a near name from the script vocabulary. ExistingFile stands apart:
 * a check to attach to an option.
 */
#include "CommandLine.hpp"

#include <Bench/Utf8Path.hpp>
#include <Script/Vocabulary.hpp>

#include <filesystem>

#include <iostream>
#include <string_view>
#include <vector>

namespace Cli {

namespace {

// Extras are collected instead of thrown at, so that the command they belong to can be told. Options are
// "--name" on every system: a Windows-style "/name" would take a path for an option.
void AllowExtras(CLI::App& app) {
    app.allow_extras();
    app.allow_windows_style_options(false);
    // The accept-all filter matters: without one CLI11 lists only parsed subcommands, and before
    // the parse there are none.
    for (CLI::App* subcommand : app.get_subcommands([](CLI::App*) { return true; }))
        AllowExtras(*subcommand);
}

// "qmr-host" or "qmr-host run".
std::string CommandPath(const CLI::App& command) {
    const CLI::App* parent = command.get_parent();
    return parent == nullptr ? command.get_name() : CommandPath(*parent) + " " + command.get_name();
}

// The option names a user may type after this command.
std::vector<std::string> OptionNames(const CLI::App& command) {
    std::vector<std::string> names;
    for (const CLI::Option* option : command.get_options()) {
        // CLI11 keeps names without dashes; they are put back because the typed word has them.
        for (const std::string& name : option->get_lnames())
            names.push_back("--" + name);
        for (const std::string& name : option->get_snames())
            names.push_back("-" + name);
    }
    return names;
}

std::vector<std::string> SubcommandNames(const CLI::App& command) {
    std::vector<std::string> names;
    for (const CLI::App* subcommand : command.get_subcommands([](const CLI::App*) { return true; }))
        names.push_back(subcommand->get_name());
    return names;
}

// One letter after a dash is too short to guess from.
std::string Suggestion(const std::string& word, const std::vector<std::string>& names) {
    if (word.size() <= 2)
        return "";
    const std::vector<std::string_view> candidates(names.begin(), names.end());
    const std::string closest = Script::ClosestName(word, candidates);
    return closest.empty() ? std::string() : "; did you mean \"" + closest + "\"?";
}

// The deepest command the arguments chose.
const CLI::App& ChosenCommand(const CLI::App& app) {
    const std::vector<const CLI::App*> chosen =
        app.get_subcommands([](const CLI::App* subcommand) { return subcommand->parsed(); });
    return chosen.empty() ? app : ChosenCommand(*chosen.front());
}

} // namespace

std::string UnexpectedArgumentMessage(const CLI::App& command, const std::string& argument) {
    const std::string path = CommandPath(command);
    // Of `--projct=a.json` only `--projct` is named and compared; without a "=" the whole argument
    // stays.
    const std::string name = argument.substr(0, argument.find('='));
    if (name.starts_with("-"))
        return path + ": unknown option \"" + name + "\"" + Suggestion(name, OptionNames(command)) + " (" +
               path + " --help lists the options)";
    const std::vector<std::string> subcommands = SubcommandNames(command);
    // Tested before the spelling guess, so `qmr-host x.qmr` is answered with `qmr-host run x.qmr`.
    // A command without subcommands passes both tests and gets the last message.
    if (!subcommands.empty() && argument.ends_with(".qmr"))
        return path + ": unknown command \"" + argument + "\"; to play a script: " + path + " run " +
               argument;
    if (!subcommands.empty())
        return path + ": unknown command \"" + argument + "\"" + Suggestion(argument, subcommands) + " (" +
               path + " --help lists the commands)";
    return path + ": unexpected argument \"" + argument + "\" (" + path + " --help shows what it takes)";
}

std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv) {
    // Reaches only subcommands that exist by now, so all must be declared before this call.
    AllowExtras(app);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // --help arrives as an exception too; exit prints the help or the error and gives the
        // code.
        return app.exit(error);
    }
    // remaining() gives a command's own leftovers only, so each level up to the root is asked.
    for (const CLI::App* at = &ChosenCommand(app); at != nullptr; at = at->get_parent()) {
        const std::vector<std::string> extras = at->remaining();
        if (!extras.empty()) {
            std::cerr << UnexpectedArgumentMessage(*at, extras.front()) << '\n';
            return 2;
        }
    }
    return std::nullopt;
}

CLI::Validator ExistingFile() {
    return CLI::Validator(
        [](const std::string& name) {
            // With an error code, status does not throw; a missing file shows in the status it
            // returns.
            std::error_code error;
            const auto status = std::filesystem::status(Bench::PathFromUtf8(name), error);
            if (!std::filesystem::exists(status))
                return "File does not exist: " + name;
            if (std::filesystem::is_directory(status))
                return "File is actually a directory: " + name;
            // To CLI11 an empty text means that the value is accepted.
            return std::string();
        },
        "FILE");
}

} // namespace Cli
