// The run's JSON report as CI systems read it, and the command's exit codes.
#include "EveryVerdict.hpp"
#include "ValidateCommand.hpp"

#include <Bench/Utf8Path.hpp>
#include <Validate/Reports.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace {

using Validate::Verdict;
using ValidateTest::EveryVerdict;

// The indexes follow the order in which EveryVerdict lists its checks: 2 is the crashed one, which
// alone has a signal and a replay, and 4 is the skipped one.
TEST(ValidateReports, JsonHoldsEveryCheckAndTheCounts) {
    const std::string file = testing::TempDir() + "/validate-report.json";
    Validate::WriteJsonReport(EveryVerdict(), file);
    std::ifstream in(file);
    const nlohmann::json json = nlohmann::json::parse(in);
    EXPECT_FALSE(json.at("passed").get<bool>());
    EXPECT_EQ(json.at("seed").get<int>(), 42);
    EXPECT_EQ(json.at("counts").at("timedOut").get<int>(), 1);
    ASSERT_EQ(json.at("checks").size(), 5u);
    EXPECT_EQ(json.at("checks")[2].at("result"), "crashed");
    EXPECT_EQ(json.at("checks")[2].at("signal"), 11);
    EXPECT_EQ(json.at("checks")[2].at("replay").at("script"), "load\npalette 8\n");
    EXPECT_EQ(json.at("checks")[4].at("result"), "skipped");
}

// Parses the arguments as the command line would be and returns the exit code of the command.
int RunCommand(std::vector<std::string> arguments) {
    CLI::App app;
    app.allow_windows_style_options(false); // as qmr-host parses: a path is no "/option"
    Cli::ValidateCommand command(app, VALIDATE_PROGRAM);
    // CLI11 takes a vector of arguments in reverse order and reads it from the back. {"m.apx",
    // "--only", "loading"} turns into {"loading", "--only", "m.apx", "validate"}, so "validate" is
    // read first.
    std::reverse(arguments.begin(), arguments.end());
    arguments.push_back("validate");
    app.parse(arguments);
    return command.Run();
}

// 0 stands for a good run, 1 for a check that failed, and 2 for a run that could not be done as
// asked: a name that selects no check, or a report that cannot be written although the module is
// sound.
TEST(ValidateCommand, ExitsZeroOnlyWhenEveryCheckPassedOrWasSkipped) {
    const std::string fixtures = VALIDATE_FIXTURE_DIR;
    EXPECT_EQ(RunCommand({fixtures + "/validate-fixture-sound.apx", "--only", "loading", "--seed", "1"}), 0);
    EXPECT_EQ(RunCommand({fixtures + "/validate-fixture-menu-in-initialize.apx", "--only", "loading",
                          "--seed", "1"}),
              1);
    EXPECT_EQ(RunCommand({fixtures + "/validate-fixture-sound.apx", "--only", "no-such-check"}), 2);
    EXPECT_EQ(RunCommand({fixtures + "/validate-fixture-sound.apx", "--only", "loading", "--report",
                          testing::TempDir() + "/no-such-folder/report.json"}),
              2);
}

TEST(ValidateCommand, ValidatesAModuleWhosePathHasUmlautsAndSpaces) {
    // The path goes through the command line, into each check's child and back into the report.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / Bench::PathFromUtf8("Prüf Ordner Ä");
    std::filesystem::create_directories(folder);
    const std::filesystem::path module = folder / Bench::PathFromUtf8("Übung Modul.apx");
    // Overwriting lets the test run again when an earlier run ended before it removed the folder.
    std::filesystem::copy_file(std::string(VALIDATE_FIXTURE_DIR) + "/validate-fixture-sound.apx", module,
                               std::filesystem::copy_options::overwrite_existing);
    const std::string report = Bench::Utf8(folder / Bench::PathFromUtf8("Bericht ö.json"));
    EXPECT_EQ(RunCommand({Bench::Utf8(module), "--only", "loading", "--seed", "1", "--report", report}), 0);
    {
        std::ifstream in(Bench::PathFromUtf8(report));
        // The report must give the module's path as the same UTF-8 text that went in, not in the
        // system's own encoding.
        EXPECT_EQ(nlohmann::json::parse(in).at("module"), Bench::Utf8(module));
    } // closed: Windows removes no open file
    std::filesystem::remove_all(folder);
}

} // namespace
