// qmr-host serve in a build without the HTTP server: the command is there, and answers with the reason.
#include "Serve.hpp"

#include <Bench/NotInThisBuild.hpp>

#include <iostream>

namespace Cli {

ServeCommand::ServeCommand(CLI::App& app)
    : command(app.add_subcommand("serve", "The bench in a web page (not in this build)")) {
    command->allow_extras();
}

int ServeCommand::Run() const {
    std::cerr << "qmr-host serve: " << Bench::NotInThisBuild(QMR_SERVE_MISSING) << '\n';
    return 2;
}

} // namespace Cli
