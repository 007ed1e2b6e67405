// `qmr-host serve`: the bench host in a web page on this machine (hostbench/server).
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace Cli {

class ServeCommand {
public:
    // Adds the subcommand and its options to `app`.
    explicit ServeCommand(CLI::App& app);

    bool Parsed() const { return command->parsed(); }
    // Serves until Ctrl-C or the end of input; the exit code.
    int Run() const;

private:
    CLI::App* command;
    std::string module;
    std::vector<std::string> projects;
    std::string saveTo;
    int port = 0;
    bool quiet = false;
};

} // namespace Cli
