// What the validator says of what went wrong: the step where it happened, the module's output as output and
// a sanitizer's report with its head, the processes a check started gone with it, and replays that fail
// where the check failed.
#include "ValidationRun.hpp"

#include <SanitizerReport.hpp>
#include <TestPlatform.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

using Validate::Verdict;
using ValidateTests::Describe;
using ValidateTests::Fixture;
using ValidateTests::Holds;
using ValidateTests::Result;
using ValidateTests::Sanitized;
using ValidateTests::Validated;

// The fixture prints a line of its own and then crashes on palette message 8. Both must be found
// in the check's output, and the printed line must not be taken for part of a sanitizer's report.
TEST(ValidatorResults, ModuleOutputIsOutputAndNoSanitizerReport) {
    const Validate::Report report = Validated(Fixture("prints-output"), 2);
    const Validate::CheckResult* palette = Result(report, "events.palette");
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->outcome.verdict, Verdict::Crashed) << Describe(report);
    EXPECT_NE(palette->outcome.detail.find("during palette message 8"), std::string::npos)
        << Describe(report);
    EXPECT_TRUE(Holds(palette->outcome.output, "fixture: palette message 8"));
    EXPECT_TRUE(Holds(palette->outcome.output, "the fixture prints this itself"));
    EXPECT_FALSE(Holds(palette->outcome.sanitizerReport, "the fixture prints this itself"));
    // The full text is compared only without a sanitizer, since a sanitizer may catch the bad
    // access first and change how the end of the process is described.
    if (!Sanitized()) {
        EXPECT_EQ(
            palette->outcome.detail,
            std::string(TestPlatform::IsWindows ? "killed by exception 0xC0000005" : "killed by SIGSEGV") +
                " during palette message 8 with reference id 4712");
    }
    for (const Validate::CheckResult& check : report.checks) {
        if (check.name != "events.palette") {
            EXPECT_TRUE(Validate::IsGood(check.outcome.verdict)) << check.name << "\n" << Describe(report);
        }
    }
}

// The processes that the fixture's notice command starts write their ids to this file and would sleep for a
// minute: none may be left when the validation is over.
TEST(ValidatorResults, EveryProcessACheckStartedEndsWithIt) {
    const std::string pids = testing::TempDir() + "/validate-fixture-child-pids";
    // Ids left by an earlier run would be read as processes of this one.
    std::remove(pids.c_str());
    // Set before the validation starts, because a child process gets its environment from its
    // parent when it is started. It is unset right after the run so that later tests do not see
    // it.
    TestPlatform::SetEnvironment("QMR_FIXTURE_CHILD_PIDS", pids.c_str());
    const Validate::Report report =
        Validated(Fixture("forks-child"), 2, {"process-state", "sessions.random"});
    TestPlatform::UnsetEnvironment("QMR_FIXTURE_CHILD_PIDS");
    std::ifstream file(pids);
    std::vector<long> started;
    for (long pid = 0; file >> pid;)
        started.push_back(pid);
    // With an empty list the loop below would check nothing and the test would pass without having
    // seen a process.
    ASSERT_FALSE(started.empty()) << "the fixture started no process\n" << Describe(report);
    for (const long pid : started)
        EXPECT_FALSE(TestPlatform::ProcessRuns(pid)) << "process " << pid << " outlived the validation";
}

// The two checks unload the module at different points and describe that step differently, so each
// is paired with its own wording.
TEST(ValidatorResults, EachResultNamesTheStepWhereItHappened) {
    const Validate::Report report = Validated(Fixture("crashes-at-unload"), 2, {"loading"});
    for (const auto& [check, step] :
         {std::pair{"loading.steps", "during unloading"},
          std::pair{"loading.entry-table", "during unloading the module as the host ends"}}) {
        const Validate::CheckResult* result = Result(report, check);
        ASSERT_NE(result, nullptr) << check;
        EXPECT_EQ(result->outcome.verdict, Verdict::Crashed) << Describe(report);
        EXPECT_NE(result->outcome.detail.find(step), std::string::npos) << Describe(report);
        // GetExportedFuncAddrs is called while loading, long before the crash; a detail that names
        // it would cite a step that was already over.
        EXPECT_EQ(result->outcome.detail.find("GetExportedFuncAddrs"), std::string::npos) << Describe(report);
    }
}

// The step numbers a detail cites.
std::vector<std::string> StepsCited(const std::string& detail) {
    // Returns the numbers in the order of the text and keeps repeats: "step 12 failed after step
    // 12" gives "12" twice, so the caller can compare each citation.
    std::vector<std::string> steps;
    const std::regex step("step ([0-9]+)");
    for (auto match = std::sregex_iterator(detail.begin(), detail.end(), step);
         match != std::sregex_iterator(); ++match)
        steps.push_back((*match)[1]);
    return steps;
}

// Counts either the lines that start with "#" or the others. For "# seed\nload\npalette 8\n" it
// gives 1 with `comments` true and 2 with false. An empty line counts as no comment, so the two
// counts always add up to all lines.
std::size_t CountLines(const std::string& script, bool comments) {
    std::istringstream lines(script);
    std::size_t count = 0;
    for (std::string line; std::getline(lines, line);)
        count += line.starts_with("#") == comments ? 1 : 0;
    return count;
}

// ----- Replays

struct ReplayCase {
    // The fixture's name, from which the module's path and, with underscores for hyphens, the
    // test's name are made.
    const char* fixture;
    Verdict verdict;
    const char* failure; // what `qmr-host run` says at the replay's last line
};

// Makes GoogleTest show a failed row by its fixture's name.
void PrintTo(const ReplayCase& row, std::ostream* out) {
    *out << row.fixture;
}

class ReplayTable : public testing::TestWithParam<ReplayCase> {};

// However the session went wrong, the result cites the one step where it did, its replay is shorter than the
// session, and `qmr-host run` on the replay fails at the replay's last line: a check's `expect` there, or the
// line during which the module crashed, left or hung.
TEST_P(ReplayTable, ReplayFailsWhereTheCheckFailed) {
    // First validates the module to get a replay, then runs that replay as a program of its own
    // and compares the place where it fails.
    const ReplayCase& row = GetParam();
    const Validate::Report report = Validated(Fixture(row.fixture), 2, {"sessions.random"});
    // Only sessions.random was asked for, so the first result is the one wanted.
    const Validate::Outcome& outcome = report.checks.front().outcome;
    ASSERT_EQ(outcome.verdict, row.verdict) << Describe(report);
    // A replay without a file could not be handed to the program below, so the test stops here.
    ASSERT_TRUE(outcome.replay && !outcome.replay->file.empty()) << Describe(report);
    const std::vector<std::string> steps = StepsCited(outcome.detail);
    ASSERT_FALSE(steps.empty()) << outcome.detail;
    // A detail may cite a step more than once; each citation has to agree with the step stored in
    // the replay.
    for (const std::string& step : steps)
        EXPECT_EQ(step, std::to_string(outcome.replay->step)) << outcome.detail;
    // Only lines that are no comments are compared with the length of the original session, as
    // comments would make a shortened replay look longer.
    EXPECT_LT(CountLines(outcome.replay->script, false), outcome.replay->original) << outcome.replay->script;
    const std::size_t lines =
        CountLines(outcome.replay->script, false) + CountLines(outcome.replay->script, true);
    // The limit of 4 seconds appears again in the message expected of the hanging fixture, "no
    // progress within 4 s"; change both together.
    const TestPlatform::ProgramResult ran =
        TestPlatform::RunProgram(VALIDATE_PROGRAM, {"run", "-q", "--timeout", "4", outcome.replay->file});
    EXPECT_NE(ran.exitCode, 0) << ran.output;
    // The expected text starts with the file's name without its folder, then the line and the
    // failure, as in "name:8: expected alert 31020".
    const std::string place = TestPlatform::Utf8(TestPlatform::Path(outcome.replay->file).filename()) + ":" +
                              std::to_string(lines) + ": ";
    EXPECT_NE(ran.output.find(place + row.failure), std::string::npos)
        << "expected " << place << row.failure << "\n"
        << ran.output << "\n"
        << outcome.replay->script;
}

INSTANTIATE_TEST_SUITE_P(
    Validator, ReplayTable,
    testing::Values(ReplayCase{"generic-alert-for-refusals", Verdict::Failed, "expected alert 31020"},
                    ReplayCase{"crashes-in-notification", Verdict::Crashed,
                               "the module crashed while the line ran"},
                    ReplayCase{"calls-exit", Verdict::Crashed, "the module ended the process with exit()"},
                    ReplayCase{"hangs-in-notification", Verdict::TimedOut, "no progress within 4 s"}),
    [](const testing::TestParamInfo<ReplayCase>& info) {
        // Hyphens are not allowed in the names of parameterized tests.
        std::string name = info.param.fixture;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// ----- A sanitizer's report as the validator keeps it

TEST(SanitizerReportHead, KeepsTheErrorTheAccessAndTheFirstFrames) {
    // A made-up report in AddressSanitizer's layout: the error, the access, 30 frames, the summary
    // and the dump of shadow memory, which is of no use to a reader of the result.
    std::string report = "=================================================================\n"
                         "==4242==ERROR: AddressSanitizer: heap-buffer-overflow on address 0x602000000018\n"
                         "WRITE of size 4 at 0x602000000018 thread T0\n";
    for (int frame = 0; frame < 30; ++frame)
        report += "    #" + std::to_string(frame) + " 0x4f3a in Frame" + std::to_string(frame) + " x.cpp:1\n";
    report += "0x602000000018 is located 0 bytes to the right of 8-byte region\n"
              "SUMMARY: AddressSanitizer: heap-buffer-overflow x.cpp:1 in Frame0\n"
              "Shadow bytes around the buggy address:\n"
              "  0x0c047fff8000: fa fa 00 fa\n"
              "Shadow byte legend (one shadow byte represents 8 application bytes):\n"
              "  Addressable:           00\n";
    const std::vector<std::string> head = Validate::ReportHead(report);
    // The error line is given without the "==4242==" before it, a process id that differs in each
    // run.
    EXPECT_EQ(Validate::ReportErrorLine(head),
              "ERROR: AddressSanitizer: heap-buffer-overflow on address 0x602000000018");
    EXPECT_TRUE(Holds(head, "WRITE of size 4"));
    EXPECT_TRUE(Holds(head, "#7 0x4f3a in Frame7"));
    EXPECT_FALSE(Holds(head, "Frame8 "));
    // Frames 0 to 7 are kept, which is 8 of 30, and one line stands for the other 22.
    EXPECT_TRUE(Holds(head, "22 more frames"));
    EXPECT_TRUE(Holds(head, "SUMMARY: AddressSanitizer"));
    EXPECT_FALSE(Holds(head, "Shadow"));
    // Ordinary output without a sanitizer's error has no head, which keeps a module's own prints
    // out of the sanitizer's report.
    EXPECT_TRUE(Validate::ReportHead("fixture: palette message 8\nnothing went wrong\n").empty());
}

} // namespace
