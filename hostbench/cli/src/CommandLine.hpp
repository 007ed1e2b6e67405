// Parsing qmr-host's command line with CLI11, and answering mistakes the way the script language does: an
// unknown option or command is named, with the nearest known one when it looks like a typo.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

namespace Cli {

// Parses the arguments into `app` (its options and subcommands already declared). Returns nothing when the
// command should run, else the exit code to end with: 0 after --help, 2 after an unknown or unexpected
// argument (reported on standard error), CLI11's code after any other mistake.
std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv);

// The message for an argument that `command` (the root app or a subcommand) does not take:
//   qmr-host run: unknown option "--projct"; did you mean "--project"?
//   qmr-host: unknown command "runn"; did you mean "run"?
std::string UnexpectedArgumentMessage(const CLI::App& command, const std::string& argument);

// CLI::ExistingFile for a name in UTF-8, as every argument is (Bench::StartProgram): CLI11's own check makes
// a path of the narrow text, which Windows would read in its ANSI code page.
CLI::Validator ExistingFile();

} // namespace Cli
