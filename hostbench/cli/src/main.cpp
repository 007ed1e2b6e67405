// qmr-host: the bench host on the command line. Without arguments it plays the demo.
#include "CommandLine.hpp"
#include "Serve.hpp"
#include "Session.hpp"
#include "ValidateCommand.hpp"

#include <Bench/ProgramStart.hpp>
#include <Bench/Utf8Path.hpp>
#include <CLI/CLI.hpp>
#include <DG/Picture.hpp>
#include <Validate/Isolation.hpp>

#include <iostream>
#include <string_view>

// The sessions catch what a script or a project file can cause; what still escapes is a fault of the option
// table or an exhausted memory, and ends the process with the exception's message.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main(int argc, char** argv) {
    // Every argument is UTF-8 from here on, and each path is made from UTF-8 text.
    std::vector<std::string> arguments = Bench::StartProgram(argc, argv);
    // The validator starts qmr-host again for each check, with a flag no one types.
    if (arguments.size() == 3 && arguments[1] == Validate::ChildFlag)
        Validate::RunAsChild(arguments[2]);
    std::vector<char*> argumentPointers;
    for (std::string& argument : arguments)
        argumentPointers.push_back(argument.data());
    CLI::App app{"qmr-host: loads Quillmere.apx as the host does and plays scripts against it.\n"
                 "Without a command it plays the demo on the sample project.",
                 "qmr-host"};
    app.set_version_flag("--version", "qmr-host " QMR_VERSION);
    app.footer(Cli::InstalledFilesNote());
    Cli::SessionOptions options;
    std::string module = Bench::Utf8(Cli::DefaultModulePath());
    std::string project;
    std::string transcript;
    std::string pictures;
    const auto addCommon = [&](CLI::App* command) {
        command->add_option("--apx", module, "The module that `load` loads")->capture_default_str();
        command->add_option("--project", project, "A project file (JSON) to start from; default: the sample");
        command->add_option("--transcript", transcript, "Also write the whole transcript to this file");
        command->add_flag("-q,--quiet", options.quiet, "Do not print the transcript as it is written");
        command->add_option("--pictures", pictures,
                            "Write the run's storyboard (pictures, index.html) into DIR");
        command->add_option("--scale", options.scale, "Pixels per dialog unit in pictures")
            ->check(CLI::Range(DG::Driver::MinScale, DG::Driver::MaxScale))
            ->capture_default_str();
    };
    addCommon(&app);

    std::vector<std::string> files;
    CLI::App* run = app.add_subcommand("run", "Plays script files, each in a fresh host");
    // Checked after parsing, so that a mistyped option is named before anything else.
    run->add_option("FILE", files, "Script files (.qmr)");
    addCommon(run);
    CLI::App* shell = app.add_subcommand("shell", "The script language interactively (help, history)");
    addCommon(shell);
    CLI::App* demo = app.add_subcommand("demo", "Plays the demo (the same as no command)");
    addCommon(demo);
    const Cli::ServeCommand serve(app);
    Cli::ValidateCommand validate(app);
    app.require_subcommand(0, 1);

    if (const std::optional<int> exitCode =
            Cli::ParseCommandLine(app, static_cast<int>(argumentPointers.size()), argumentPointers.data()))
        return *exitCode;

    options.module = Bench::PathFromUtf8(module);
    if (!project.empty())
        options.project = Bench::PathFromUtf8(project);
    if (!transcript.empty())
        options.transcriptFile = Bench::PathFromUtf8(transcript);
    if (!pictures.empty())
        options.pictures = Bench::PathFromUtf8(pictures);

    if (validate.Parsed())
        return validate.Run();
    if (run->parsed()) {
        if (files.empty()) {
            std::cerr << "qmr-host run: no script given (usage: qmr-host run FILE... [OPTIONS])\n";
            return 2;
        }
        std::vector<std::filesystem::path> paths;
        for (const std::string& file : files)
            paths.push_back(Bench::PathFromUtf8(file));
        return Cli::RunScripts(paths, options);
    }
    if (shell->parsed())
        return Cli::RunShell(options);
    if (serve.Parsed())
        return serve.Run();
    return Cli::RunDemo(options);
}
