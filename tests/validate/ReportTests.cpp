// The run's JSON report as CI systems read it, and the command's exit codes.
#include "EveryVerdict.hpp"
#include "ValidateCommand.hpp"

#include <Bench/Utf8Path.hpp>
#include <Validate/Reports.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

namespace {

using Validate::Verdict;
using ValidateTest::EveryVerdict;

// A sanitizer's report keeps its head in the terminal's summary and in the JSON report (the JUnit report's
// test says the same of it).
TEST(ValidateReports, SanitizerReportKeepsItsHead) {
    const Validate::Report report = EveryVerdict();
    const std::string json = testing::TempDir() + "/validate-sanitizer.json";
    Validate::WriteJsonReport(report, json);
    std::ifstream jsonFile(json);
    const nlohmann::json parsed = nlohmann::json::parse(jsonFile);
    const std::string summary = Validate::SummaryTable(report);
    const std::string reported = parsed.at("checks")[2].at("sanitizerReport").dump();
    for (const std::string& part : ValidateTest::SanitizerReportHead()) {
        EXPECT_NE(summary.find(part), std::string::npos) << part << " is not in\n" << summary;
        EXPECT_NE(reported.find(part), std::string::npos) << part << " is not in\n" << reported;
    }
    EXPECT_NE(summary.find(ValidateTest::CrashedCheckOutput), std::string::npos) << summary;
}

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

int RunCommand(std::vector<std::string> arguments) {
    CLI::App app;
    app.allow_windows_style_options(false); // as qmr-host parses: a path is no "/option"
    Cli::ValidateCommand command(app, VALIDATE_PROGRAM);
    std::reverse(arguments.begin(), arguments.end());
    arguments.push_back("validate");
    app.parse(arguments);
    return command.Run();
}

TEST(ValidateCommand, ExitsZeroOnlyWhenEveryCheckPassedOrWasSkipped) {
    const std::string fixtures = VALIDATE_FIXTURE_DIR;
    EXPECT_EQ(RunCommand({fixtures + "/validate-fixture-sound.apx", "--only", "loading", "--seed", "1"}), 0);
    EXPECT_EQ(RunCommand({fixtures + "/validate-fixture-menu-in-initialize.apx", "--only", "loading",
                          "--seed", "1"}),
              1);
}

struct NoRun {
    const char* what;
    std::vector<std::string> arguments; // "MODULE" stands for the sound fixture
    const char* says;                   // a part of what standard error says
};

void PrintTo(const NoRun& row, std::ostream* out) {
    *out << row.what;
}

class ValidateCommandRefuses : public testing::TestWithParam<NoRun> {};

// A run that cannot be made ends with 2 and says why, before any check runs.
TEST_P(ValidateCommandRefuses, ExitsWithTwo) {
    const std::string module = std::string(VALIDATE_FIXTURE_DIR) + "/validate-fixture-sound.apx";
    std::vector<std::string> arguments;
    for (const std::string& argument : GetParam().arguments)
        arguments.push_back(argument == "MODULE" ? module : argument);
    testing::internal::CaptureStderr();
    const int code = RunCommand(arguments);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 2);
    EXPECT_NE(said.find(GetParam().says), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(
    Validator, ValidateCommandRefuses,
    testing::Values(
        NoRun{"a folder", {VALIDATE_FIXTURE_DIR}, "is a folder, not a module file"},
        NoRun{"a missing file", {"no-such-module.apx"}, "\"no-such-module.apx\": no such file"},
        NoRun{"level 11", {"MODULE", "--level", "11"}, "--level takes a level from 1 to 10, not \"11\""},
        NoRun{"level not a number", {"MODULE", "--level", "high"}, "--level takes a level"},
        NoRun{"no jobs", {"MODULE", "--jobs", "0"}, "--jobs takes"},
        NoRun{"an unknown check", {"MODULE", "--only", "no-such-check"}, "no check or group"},
        NoRun{"a report in no folder",
              {"MODULE", "--report", testing::TempDir() + "/no-such-folder/report.json"},
              "cannot write the report"}),
    [](const testing::TestParamInfo<NoRun>& info) {
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(ValidateCommand, ValidatesAModuleWhosePathHasUmlautsAndSpaces) {
    // The path goes through the command line, into each check's child and back into the report.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / Bench::PathFromUtf8("Prüf Ordner Ä");
    std::filesystem::create_directories(folder);
    const std::filesystem::path module = folder / Bench::PathFromUtf8("Übung Modul.apx");
    std::filesystem::copy_file(std::string(VALIDATE_FIXTURE_DIR) + "/validate-fixture-sound.apx", module,
                               std::filesystem::copy_options::overwrite_existing);
    const std::string report = Bench::Utf8(folder / Bench::PathFromUtf8("Bericht ö.json"));
    EXPECT_EQ(RunCommand({Bench::Utf8(module), "--only", "loading", "--seed", "1", "--report", report}), 0);
    {
        std::ifstream in(Bench::PathFromUtf8(report));
        EXPECT_EQ(nlohmann::json::parse(in).at("module"), Bench::Utf8(module));
    } // closed: Windows removes no open file
    std::filesystem::remove_all(folder);
}

} // namespace
