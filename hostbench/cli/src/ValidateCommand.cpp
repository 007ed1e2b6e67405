/*
 * Puts the `validate` subcommand on the command line and carries it out. Parsing only stores the
 * option texts and flags in members; `Run` then has `Settle` turn them into the settings of a run,
 * picks the checks for them, runs these with progress on standard output, and writes the summary
 * and the reports asked for. `Settle` has to come before the checks are picked, since the pick
 * depends on the level it sets. Mistakes it finds come back as text, which `Run` prints before it
 * returns 2.
 */
#include "ValidateCommand.hpp"

#include "Session.hpp"

#include <Bench/ProcessResources.hpp>
#include <Bench/Utf8Path.hpp>
#include <Validate/Catalog.hpp>
#include <Validate/Reports.hpp>
#include <Validate/Validator.hpp>

#include <unistd.h>

#include <charconv>
#include <iostream>
#include <random>

namespace Cli {

namespace {

void ListChecks() {
    // One space less after a two-digit level keeps the names in one column: three after 9, two
    // after 10.
    for (const Validate::CheckDefinition& check : Validate::AllChecks())
        std::cout << "level " << check.level << (check.level < 10 ? "   " : "  ") << check.name << "\n    "
                  << check.proves << '\n';
}

// `text` as a number from `lowest` to `highest`, all of it; nothing otherwise.
template <class Number>
std::optional<Number> NumberIn(const std::string& text, Number lowest, Number highest) {
    Number value{};
    const char* end = text.data() + text.size();
    // `from_chars` skips no blanks and stops at the first character that does not fit, so
    // comparing `stop` with `end` refuses "5x", and " 5" fails at once.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

} // namespace

// The parser keeps references to the members bound here and fills them when the command line is
// parsed, so this object must stay where it is until then. `command` belongs to `app`, which must
// outlive it.
ValidateCommand::ValidateCommand(CLI::App& app, std::filesystem::path program) : program(std::move(program)) {
    command = app.add_subcommand(
        "validate", "Validates an add-on module: loads it again and again, calls it out of order, "
                    "feeds it every fault and random sessions, each check in a child process");
    command->add_option(
        "MODULE", given.module,
        "The module file (.apx); default: Quillmere.apx beside qmr-host or installed with it");
    command->add_option("--level", given.level, "1 to 10: a higher level runs more and longer checks")
        ->capture_default_str();
    command->add_option("--seed", given.seed, "The seed of everything random (default: a new one, shown)");
    command->add_option("--only", options.only, "Only this check or group of checks (repeatable)");
    command->add_option("--steps", given.steps,
                        "The steps of each random session (default: as the level says)");
    command->add_option("--report", jsonReport, "Also write the results as JSON to this file");
    command->add_option("--junit", junitReport, "Also write the results as JUnit XML to this file");
    command->add_option("--jobs", given.jobs, "Checks that run at the same time (default: the processors)");
    command
        ->add_option("--timeout", given.timeout,
                     "Seconds one unit of work (a load cycle, an event, a session) may take")
        ->capture_default_str();
    command->add_option("--replays", replayDirectory,
                        "Where the shortest replays of failed random sessions go (default: here)");
    command->add_flag("--list", list, "List the checks with their levels and what each proves");
}

std::optional<std::string> ValidateCommand::Settle() {
    // With an error code these file queries answer false on failure instead of throwing, so a path
    // that cannot be examined is refused like a wrong one.
    std::error_code error;
    if (given.module.empty()) {
        const std::filesystem::path installed = DefaultModulePath();
        if (!std::filesystem::is_regular_file(installed, error))
            return "no module beside qmr-host or installed with it (" + Bench::Utf8(installed) +
                   "): name the module to validate: qmr-host validate MODULE";
        // Stored back as text, so that the messages below name the default module too.
        given.module = Bench::Utf8(installed);
    }
    const std::filesystem::path module = Bench::PathFromUtf8(given.module);
    // Asked once, so that the tests below judge the same answer.
    const std::filesystem::file_status status = std::filesystem::status(module, error);
    if (!std::filesystem::exists(status))
        return Quoted(given.module) + ": no such file";
    if (!std::filesystem::is_regular_file(status))
        return Quoted(given.module) +
               (std::filesystem::is_directory(status) ? " is a folder" : " is no file") +
               ", not a module file";
    Validate::Settings& settings = options.settings;
    settings.module = module;
    const auto level = NumberIn<int>(given.level, Validate::LowestLevel, Validate::HighestLevel);
    if (!level)
        return "--level takes a level from 1 to 10, not " + Quoted(given.level);
    settings.level = *level;
    // The text decides whether a seed was given, not its value: 0 is a valid seed.
    if (!given.seed.empty()) {
        const auto seed = NumberIn<std::uint64_t>(given.seed, 0, UINT64_MAX);
        if (!seed)
            return "--seed takes a whole number from 0 to " + std::to_string(UINT64_MAX) + ", not " +
                   Quoted(given.seed);
        settings.seed = *seed;
    } else {
        settings.seed = std::random_device()();
    }
    // Without the option `steps` stays unset, which leaves the number to the level.
    if (!given.steps.empty()) {
        settings.steps = NumberIn<std::size_t>(given.steps, 1, 10'000'000);
        if (!settings.steps)
            return "--steps takes a number of steps from 1 to 10000000, not " + Quoted(given.steps);
    }
    // The limit of 1024 applies to a given number only, not to the processor count.
    options.jobs = Bench::AvailableProcessors();
    if (!given.jobs.empty()) {
        const auto jobs = NumberIn<std::size_t>(given.jobs, 1, 1024);
        if (!jobs)
            return "--jobs takes a number of checks from 1 to 1024, not " + Quoted(given.jobs);
        options.jobs = *jobs;
    }
    const auto seconds = NumberIn<double>(given.timeout, 0.001, 86400);
    if (!seconds)
        return "--timeout takes seconds from 0.001 to 86400, not " + Quoted(given.timeout);
    // The cast drops fractions of a millisecond: 2.5 gives 2500, 0.0015 gives 1. The lower bound
    // of 0.001 keeps the limit from becoming 0.
    settings.unitLimit = std::chrono::milliseconds(static_cast<long long>(*seconds * 1000));
    settings.replayDirectory = Bench::PathFromUtf8(replayDirectory);
    settings.program = program;
    if (!replayDirectory.empty() && !std::filesystem::is_directory(settings.replayDirectory, error))
        return "--replays: " + Quoted(replayDirectory) + " is no folder";
    // Looked at before the run, so that a missing folder does not surface only after all checks
    // have run. A bare "out.json" has no parent path and passes; "reports/out.json" needs the
    // folder "reports".
    for (const std::string* report : {&jsonReport, &junitReport}) {
        const std::filesystem::path folder = Bench::PathFromUtf8(*report).parent_path();
        if (!report->empty() && !folder.empty() && !std::filesystem::is_directory(folder, error))
            return "cannot write the report to " + Quoted(*report) + ": " + Quoted(Bench::Utf8(folder)) +
                   " is no folder";
    }
    // A build that cannot write JUnit XML matters only when that report is asked for.
    if (const auto missing = Validate::JUnitReportMissing(); missing && !junitReport.empty())
        return "--junit: " + *missing;
    return std::nullopt;
}

int ValidateCommand::Run() {
    if (list) {
        ListChecks();
        return 0;
    }
    if (const auto wrong = Settle()) {
        std::cerr << "qmr-host validate: " << *wrong << '\n';
        return 2;
    }
    std::vector<const Validate::CheckDefinition*> checks;
    try {
        checks = Validate::SelectChecks(options.settings.level, options.only);
    } catch (const std::invalid_argument& error) {
        std::cerr << "qmr-host validate: " << error.what() << '\n';
        return 2;
    }
    // Flushed so that the heading is out before the checks start, which may take long.
    std::cout << Validate::RunHeading(options, checks.size()) << std::flush;
    Validate::ProgressPrinter progress(std::cout, isatty(STDOUT_FILENO) != 0);
    const Validate::Report report = Validate::RunValidation(options, checks, progress);
    std::cout << (isatty(STDOUT_FILENO) != 0 ? "\n" : "") << Validate::SummaryTable(report) << std::flush;
    // The summary is already printed, so a failed write does not lose the results, but the exit
    // code becomes 2 whatever the checks gave. JSON goes first: if it fails, the JUnit report is
    // not tried.
    try {
        if (!jsonReport.empty())
            Validate::WriteJsonReport(report, Bench::PathFromUtf8(jsonReport));
        if (!junitReport.empty())
            Validate::WriteJUnitReport(report, Bench::PathFromUtf8(junitReport));
    } catch (const std::exception& error) {
        std::cerr << "qmr-host validate: " << error.what() << '\n';
        return 2;
    }
    return report.Passed() ? 0 : 1;
}

} // namespace Cli
