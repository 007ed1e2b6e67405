// `qmr-host validate MODULE`: the validator on the command line.
#pragma once

#include <Validate/Settings.hpp>

#include <CLI/CLI.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Cli {

class ValidateCommand {
public:
    // Adds the subcommand and its options to `app`. The checks' children run `program` (qmr-host; empty:
    // this program).
    explicit ValidateCommand(CLI::App& app, std::filesystem::path program = {});

    bool Parsed() const { return command->parsed(); }
    // The exit code: 0 when every check of the level passed (or was skipped), 1 when one did not, 2 when the
    // run could not be made (no module, a module that is no file, an option out of range, an unknown check
    // name, a report that cannot be written).
    int Run();

private:
    // The options as given, checked by Run so that every mistake ends with the same exit code.
    struct Given {
        std::string module;
        std::string level = "5";
        std::string seed;
        std::string steps;
        std::string jobs;
        std::string timeout = "10";
    };

    // Nothing when the options make a run; else what is wrong, for standard error.
    std::optional<std::string> Settle();

    CLI::App* command;
    std::filesystem::path program;
    Given given;
    Validate::RunOptions options;
    std::string replayDirectory;
    std::string jsonReport;
    std::string junitReport;
    bool list = false;
};

} // namespace Cli
