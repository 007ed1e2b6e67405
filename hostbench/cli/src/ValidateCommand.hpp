// `qmr-host validate MODULE`: the validator on the command line.
#pragma once

#include <Validate/Settings.hpp>

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace Cli {

class ValidateCommand {
public:
    // Adds the subcommand and its options to `app`.
    explicit ValidateCommand(CLI::App& app);

    bool Parsed() const { return command->parsed(); }
    // The exit code: 0 when every check of the level passed (or was skipped), 1 when one did not, 2 when the
    // run could not be made (an unknown check name, a report that cannot be written).
    int Run();

private:
    CLI::App* command;
    std::string module;
    Validate::RunOptions options;
    std::optional<std::uint64_t> seed;
    std::optional<std::size_t> steps;
    double unitSeconds = 10;
    std::string replayDirectory;
    std::string jsonReport;
    std::string junitReport;
    bool list = false;
};

} // namespace Cli
