/*
 * Declares the serve command's options and, once they are parsed, hands them to the page server
 * and runs it. CLI11 writes the values straight into the members, so the object must stay in place
 * from construction through the parse.
 */
#include "Serve.hpp"

#include "Session.hpp"

#include <Server/PageServer.hpp>
#include <Server/StopWatcher.hpp>

#include <iostream>

namespace Cli {

ServeCommand::ServeCommand(CLI::App& app)
    : command(app.add_subcommand("serve", "The bench in a web page: open the address it prints")),
      module(DefaultModulePath().string()) {
    // capture_default_str takes the value `module` has now, so the default path must be set
    // before.
    command->add_option("--apx", module, "The module to load")->capture_default_str();
    command
        ->add_option("--project", projects,
                     "A project file (JSON) the page may open; the first is open at the start. "
                     "Give it several times for a list; default: the sample")
        ->check(CLI::ExistingFile);
    command->add_option("--save", saveTo,
                        "The file the page's \"Save project\" writes; without it the page saves no file");
    command->add_option("--port", port, "The port on 127.0.0.1; 0 picks a free one")
        ->capture_default_str()
        ->check(CLI::Range(0, 65535));
    command->add_flag("-q,--quiet", quiet, "Do not print the transcript as it is written");
}

int ServeCommand::Run() const {
    Server::ServeOptions options;
    options.module = module;
    // Tells a typed --apx from the default, even when both name the same path.
    options.moduleGiven = command->count("--apx") > 0;
    options.projects.assign(projects.begin(), projects.end());
    if (!saveTo.empty())
        options.saveTo = saveTo;
    options.port = port;
    options.transcript = quiet ? nullptr : &std::cout;
    options.messages = &std::cout;
    try {
        Server::PageServer server(std::move(options));
        // Made after the server and so destroyed before it: its callback holds a reference to the
        // server.
        const Server::StopWatcher watcher([&server] { server.Stop(); });
        return server.Run();
    } catch (const std::exception& error) {
        std::cerr << "qmr-host serve: " << error.what() << '\n';
        return 1;
    }
}

} // namespace Cli
