// The validator on modules broken on purpose: each fixture is caught by exactly the checks that look for its
// kind of mistake, every other check passes or is skipped, and the sound fixture and the add-on pass.
#include "ValidationRun.hpp"

#include <TestPlatform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Validate::Verdict;
using ValidateTests::Describe;
using ValidateTests::Fixture;
using ValidateTests::Validated;

struct BrokenFixture {
    const char* fixture;
    // The checks that catch it: the first with `verdict` and `detail` (a part of its detail), the others
    // failing in any way.
    std::vector<const char*> caughtBy;
    Verdict verdict;
    const char* detail;
    int level = 2; // the level that runs the checks
    // The loading fails: every check that needs a loaded module is skipped, saying why.
    bool skipsTheRest = false;
    // Given by a path relative to the working directory, which the module changes.
    bool relative = false;
};

void PrintTo(const BrokenFixture& row, std::ostream* out) {
    *out << row.fixture;
}

class FixtureTable : public testing::TestWithParam<BrokenFixture> {};

TEST_P(FixtureTable, ExactlyItsChecksCatchIt) {
    const BrokenFixture& row = GetParam();
    std::string module = Fixture(row.fixture);
    if (row.relative)
        module = TestPlatform::Utf8(std::filesystem::relative(TestPlatform::Path(module)));
    const Validate::Report report = Validated(module, row.level);
    const auto caught = [&](const std::string& name) {
        return std::any_of(row.caughtBy.begin(), row.caughtBy.end(),
                           [&](const char* each) { return name == each; });
    };
    std::size_t found = 0;
    for (const Validate::CheckResult& check : report.checks) {
        if (check.name == row.caughtBy.front()) {
            ++found;
            EXPECT_EQ(check.outcome.verdict, row.verdict) << Describe(report);
            EXPECT_NE(check.outcome.detail.find(row.detail), std::string::npos) << Describe(report);
        } else if (caught(check.name)) {
            ++found;
            EXPECT_FALSE(Validate::IsGood(check.outcome.verdict)) << check.name << "\n" << Describe(report);
        } else if (row.skipsTheRest && check.name.rfind("loading.", 0) != 0) {
            EXPECT_EQ(check.outcome.verdict, Verdict::Skipped) << check.name << "\n" << Describe(report);
            EXPECT_NE(check.outcome.detail.find("loading.steps"), std::string::npos) << Describe(report);
        } else {
            EXPECT_TRUE(Validate::IsGood(check.outcome.verdict)) << check.name << "\n" << Describe(report);
        }
    }
    EXPECT_EQ(found, row.caughtBy.size()) << "not every check that catches it ran\n" << Describe(report);
    EXPECT_FALSE(report.Passed());
}

INSTANTIATE_TEST_SUITE_P(
    Validator, FixtureTable,
    testing::Values(
        // Refused registrations the module does not report.
        BrokenFixture{"ignores-refused-registration",
                      {"loading.refusals"},
                      Verdict::Failed,
                      "RegisterInterface returned 0 after the host refused ACAPI_Register_Menu"},
        BrokenFixture{"registers-menu-twice",
                      {"loading.steps"},
                      Verdict::Failed,
                      "menu 32500 is registered already",
                      2,
                      true},
        BrokenFixture{"menu-in-initialize",
                      {"loading.steps"},
                      Verdict::Failed,
                      "Initialize: ACAPI_Register_Menu called inside Initialize",
                      2,
                      true},
        // Overruns of the buffers the host hands the module, seen by their guard bytes.
        BrokenFixture{"overruns-description",
                      {"loading.steps"},
                      Verdict::Failed,
                      "DescribeAddOn wrote 8 bytes past the description record",
                      2,
                      true},
        BrokenFixture{"overruns-result-byte",
                      {"events.palette"},
                      Verdict::Failed,
                      "PaletteControlCallback wrote 3 bytes past the result byte"},
        // The entry points and the module's own life.
        BrokenFixture{
            "exports-third-symbol", {"loading.exports"}, Verdict::Failed, "also exported: FixtureVersion"},
        BrokenFixture{"throws-in-entry-point",
                      {"lifecycle.entry-points-again"},
                      Verdict::Failed,
                      "RegisterInterface a second time: an exception escaped from RegisterInterface"},
        BrokenFixture{"reads-host-table-after-release",
                      {"lifecycle.own-table-copy"},
                      Verdict::Crashed,
                      "Initialize after the release"},
        // Growth over repeated loads, actions and sessions.
        BrokenFixture{
            "leaks-per-load", {"lifecycle.cycles", "growth.sessions"}, Verdict::Failed, "heap blocks"},
        BrokenFixture{"leaks-per-command",
                      {"growth.actions", "growth.sessions"},
                      Verdict::Failed,
                      TestPlatform::IsWindows
                          ? "menu 32501 \"Fixture-Hinweis\" repeated 16 times: open handles"
                          : "menu 32501 \"Fixture-Hinweis\" repeated 16 times: open files"},
        // Process-wide state, of the process and of the calling thread.
        BrokenFixture{"changes-locale", {"process-state"}, Verdict::Failed, "locale changed"},
        // A Windows process has no signal handlers to ask for, but standard handles a module may change.
        TestPlatform::IsWindows
            ? BrokenFixture{"changes-standard-handle",
                            {"process-state"},
                            Verdict::Failed,
                            "standard output handle"}
            : BrokenFixture{"installs-signal-handler", {"process-state"}, Verdict::Failed, "signal 15"},
        BrokenFixture{"changes-working-directory",
                      {"process-state"},
                      Verdict::Failed,
                      "the working directory changed",
                      2,
                      false,
                      true},
        // A Windows thread has no signal mask, but a priority a module may change.
        TestPlatform::IsWindows
            ? BrokenFixture{"raises-thread-priority",
                            {"process-state"},
                            Verdict::Failed,
                            "the calling thread's priority changed from 0 to 1"}
            : BrokenFixture{"blocks-signals",
                            {"process-state"},
                            Verdict::Failed,
                            "the calling thread's signal mask changed from none blocked to blocked: 2"},
        BrokenFixture{
            "forks-child", {"process-state"}, Verdict::Failed, "the child processes changed from none"},
        // Events and messages, alone and while a modal window waits.
        BrokenFixture{"crashes-on-message", {"events.palette"}, Verdict::Crashed, "palette message 8"},
        BrokenFixture{"hangs-in-event", {"events.project"}, Verdict::TimedOut, "event 0x00000100"},
        BrokenFixture{"corrupts-on-reentry",
                      {"events.while-modal"},
                      Verdict::Crashed,
                      "palette message 1 to window 4712 while alert 31901 waits (menu 32501)"},
        // Sessions, and the add-on's promises in them.
        BrokenFixture{"throws-in-notification",
                      {"sessions.random", "events.while-modal"},
                      Verdict::Failed,
                      "exception escaped from ButtonClicked"},
        BrokenFixture{
            "missing-layer", {"sessions.standard"}, Verdict::Failed, "\"Erdgeschoss\" is half done"},
        BrokenFixture{"drops-layers-past-1024", {"sessions.random"}, Verdict::Failed, "is half done"},
        BrokenFixture{"generic-alert-for-refusals",
                      {"sessions.random"},
                      Verdict::Failed,
                      "is to bring up alert 31020, and alert 31021 came up"},
        BrokenFixture{"menu-mark-stays",
                      {"sessions.random"},
                      Verdict::Failed,
                      "the palette's menu item has the flags 2, it was to have 0"},
        BrokenFixture{"cancel-stores", {"sessions.random"}, Verdict::Failed, "`click \"Abbrechen\"`"},
        BrokenFixture{"silent-create-failure",
                      {"faults.operations"},
                      Verdict::Failed,
                      "creating \"Prüfung\" failed under the fault and the user was not told",
                      3}),
    [](const testing::TestParamInfo<BrokenFixture>& info) {
        std::string name = info.param.fixture;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST(Validator, SoundFixturePassesEveryCheck) {
    const Validate::Report report = Validated(Fixture("sound"), 2);
    EXPECT_TRUE(report.Passed()) << Describe(report);
    EXPECT_EQ(report.Count(Verdict::Passed) + report.Count(Verdict::Skipped), report.checks.size());
}

TEST(Validator, AddOnPassesEveryCheckWithoutSkipping) {
    const Validate::Report report = Validated(VALIDATE_ADDON_MODULE, 3);
    EXPECT_EQ(report.Count(Verdict::Passed), report.checks.size()) << Describe(report);
}

} // namespace
