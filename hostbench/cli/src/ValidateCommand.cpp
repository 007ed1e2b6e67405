#include "ValidateCommand.hpp"

#include "Session.hpp"

#include <Validate/Catalog.hpp>
#include <Validate/Reports.hpp>
#include <Validate/Validator.hpp>

#include <sched.h>
#include <unistd.h>

#include <iostream>
#include <random>

namespace Cli {

namespace {

// The processors this process may run on (taskset narrows them).
std::size_t AvailableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<std::size_t>(CPU_COUNT(&set));
    return 1;
}

void ListChecks() {
    for (const Validate::CheckDefinition& check : Validate::AllChecks())
        std::cout << "level " << check.level << (check.level < 10 ? "   " : "  ") << check.name << "\n    "
                  << check.proves << '\n';
}

} // namespace

ValidateCommand::ValidateCommand(CLI::App& app) {
    command = app.add_subcommand(
        "validate", "Validates an add-on module: loads it again and again, calls it out of order, "
                    "feeds it every fault and random sessions, each check in a child process");
    options.jobs = AvailableProcessors();
    command
        ->add_option("MODULE", module,
                     "The module file (.apx); default: Quillmere.apx beside qmr-host or installed with it")
        ->check(CLI::ExistingFile);
    command
        ->add_option("--level", options.settings.level, "1 to 10: a higher level runs more and longer checks")
        ->check(CLI::Range(Validate::LowestLevel, Validate::HighestLevel))
        ->capture_default_str();
    command->add_option("--seed", seed, "The seed of everything random (default: a new one, shown)");
    command->add_option("--only", options.only, "Only this check or group of checks (repeatable)");
    command->add_option("--steps", steps, "The steps of each random session (default: as the level says)")
        ->check(CLI::PositiveNumber);
    command->add_option("--report", jsonReport, "Also write the results as JSON to this file");
    command->add_option("--junit", junitReport, "Also write the results as JUnit XML to this file");
    command->add_option("--jobs", options.jobs, "Checks that run at the same time (default: the processors)")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    command
        ->add_option("--timeout", unitSeconds,
                     "Seconds one unit of work (a load cycle, an event, a session) may take")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    command->add_option("--replays", replayDirectory,
                        "Where the shortest replays of failed random sessions go (default: here)");
    command->add_flag("--list", list, "List the checks with their levels and what each proves");
}

int ValidateCommand::Run() {
    if (list) {
        ListChecks();
        return 0;
    }
    if (module.empty()) {
        const std::filesystem::path installed = DefaultModulePath();
        std::error_code error;
        if (!std::filesystem::is_regular_file(installed, error)) {
            std::cerr << "qmr-host validate: no module beside qmr-host or installed with it ("
                      << installed.string() << "): name the module to validate: qmr-host validate MODULE\n";
            return 2;
        }
        module = installed.string();
    }
    Validate::Settings& settings = options.settings;
    settings.module = module;
    settings.seed = seed.value_or(std::random_device()());
    settings.steps = steps;
    settings.unitLimit = std::chrono::milliseconds(static_cast<long long>(unitSeconds * 1000));
    settings.replayDirectory = replayDirectory;
    std::vector<const Validate::CheckDefinition*> checks;
    try {
        checks = Validate::SelectChecks(settings.level, options.only);
    } catch (const std::invalid_argument& error) {
        std::cerr << "qmr-host validate: " << error.what() << '\n';
        return 2;
    }
    std::cout << Validate::RunHeading(options, checks.size()) << std::flush;
    Validate::ProgressPrinter progress(std::cout, isatty(STDOUT_FILENO) != 0);
    const Validate::Report report = Validate::RunValidation(options, checks, progress);
    std::cout << (isatty(STDOUT_FILENO) != 0 ? "\n" : "") << Validate::SummaryTable(report) << std::flush;
    try {
        if (!jsonReport.empty())
            Validate::WriteJsonReport(report, jsonReport);
        if (!junitReport.empty())
            Validate::WriteJUnitReport(report, junitReport);
    } catch (const std::exception& error) {
        std::cerr << "qmr-host validate: " << error.what() << '\n';
        return 2;
    }
    return report.Passed() ? 0 : 1;
}

} // namespace Cli
