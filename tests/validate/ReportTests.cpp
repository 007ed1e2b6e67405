// The run's reports as CI systems read them, and the command's exit codes.
#include "ValidateCommand.hpp"

#include <Validate/Reports.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <tinyxml2.h>

#include <algorithm>
#include <fstream>

namespace {

using Validate::Verdict;

Validate::CheckResult Result(const std::string& name, Verdict verdict, const std::string& detail) {
    Validate::CheckResult result;
    result.name = name;
    result.outcome.verdict = verdict;
    result.outcome.detail = detail;
    result.seconds = 0.25;
    return result;
}

// One check of each verdict, with what a module may put into a detail: a control character, broken UTF-8,
// markup.
Validate::Report EveryVerdict() {
    Validate::Report report;
    report.settings.module = "/tmp/Quillmere.apx";
    report.settings.level = 3;
    report.settings.seed = 42;
    report.checks = {
        Result("loading.steps", Verdict::Passed, "fine"),
        Result("lifecycle.cycles", Verdict::Failed, "heap blocks 1 → 2 <&> \x01 \xC3"),
        Result("events.palette", Verdict::Crashed, "killed by SIGSEGV during palette message 8"),
        Result("events.project", Verdict::TimedOut, "no progress within 1 s during event 0x00000100"),
        Result("sessions.standard", Verdict::Skipped, "the validator knows no working session")};
    report.checks[1].outcome.lastLines = {"call  MenuCommandHandler(menu 32502)"};
    report.checks[2].outcome.signal = 11;
    report.checks[2].outcome.replay = Validate::Replay{7, 3, 9, "", "load\npalette 8\n"};
    report.checks[2].outcome.sanitizerReport = {
        "==7==ERROR: AddressSanitizer: heap-use-after-free on address 0x1", "READ of size 4 at 0x1 thread T0",
        "    #0 0x4f in Callback x.cpp:9",
        "SUMMARY: AddressSanitizer: heap-use-after-free x.cpp:9 in Callback"};
    report.checks[2].outcome.output = {"fixture: palette message 8"};
    return report;
}

// A sanitizer's report keeps its head wherever the result goes: the error, the access, the first frame.
TEST(ValidateReports, SanitizerReportKeepsItsHeadInEveryForm) {
    const Validate::Report report = EveryVerdict();
    const std::string json = testing::TempDir() + "/validate-sanitizer.json";
    const std::string junit = testing::TempDir() + "/validate-sanitizer.xml";
    Validate::WriteJsonReport(report, json);
    Validate::WriteJUnitReport(report, junit);
    std::ifstream jsonFile(json);
    const nlohmann::json parsed = nlohmann::json::parse(jsonFile);
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.LoadFile(junit.c_str()), tinyxml2::XML_SUCCESS);
    const tinyxml2::XMLElement* crashed = document.FirstChildElement("testsuites")
                                              ->FirstChildElement("testsuite")
                                              ->FirstChildElement("testcase")
                                              ->NextSiblingElement("testcase")
                                              ->NextSiblingElement("testcase")
                                              ->FirstChildElement("error");
    ASSERT_NE(crashed, nullptr);
    const std::string forms[] = {Validate::SummaryTable(report),
                                 parsed.at("checks")[2].at("sanitizerReport").dump(), crashed->GetText()};
    for (const std::string& form : forms) {
        for (const char* part : {"ERROR: AddressSanitizer: heap-use-after-free", "READ of size 4",
                                 "#0 0x4f in Callback", "fixture: palette message 8"}) {
            if (std::string(part).starts_with("fixture") && form == forms[1])
                continue;
            EXPECT_NE(form.find(part), std::string::npos) << part << " is not in\n" << form;
        }
    }
}

TEST(ValidateReports, JUnitIsWellFormedWithOneCasePerCheck) {
    const std::string file = testing::TempDir() + "/validate-report.xml";
    Validate::WriteJUnitReport(EveryVerdict(), file);
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.LoadFile(file.c_str()), tinyxml2::XML_SUCCESS) << document.ErrorStr();
    const tinyxml2::XMLElement* suite =
        document.FirstChildElement("testsuites")->FirstChildElement("testsuite");
    ASSERT_NE(suite, nullptr);
    EXPECT_EQ(suite->IntAttribute("tests"), 5);
    EXPECT_EQ(suite->IntAttribute("failures"), 1);
    EXPECT_EQ(suite->IntAttribute("errors"), 2);
    EXPECT_EQ(suite->IntAttribute("skipped"), 1);
    std::vector<std::string> seen;
    for (const tinyxml2::XMLElement* testCase = suite->FirstChildElement("testcase"); testCase != nullptr;
         testCase = testCase->NextSiblingElement("testcase")) {
        const tinyxml2::XMLElement* problem = testCase->FirstChildElement();
        seen.push_back(std::string(testCase->Attribute("name")) + ":" + (problem ? problem->Name() : "-"));
    }
    EXPECT_EQ(seen,
              (std::vector<std::string>{"loading.steps:-", "lifecycle.cycles:failure", "events.palette:error",
                                        "events.project:error", "sessions.standard:skipped"}));
    const tinyxml2::XMLElement* failure =
        suite->FirstChildElement("testcase")->NextSiblingElement("testcase")->FirstChildElement("failure");
    EXPECT_STREQ(failure->Attribute("message"), "heap blocks 1 → 2 <&> \xEF\xBF\xBD \xEF\xBF\xBD");
    EXPECT_NE(std::string(failure->GetText()).find("MenuCommandHandler(menu 32502)"), std::string::npos);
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
        NoRun{"no module", {}, "name the module"},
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

} // namespace
