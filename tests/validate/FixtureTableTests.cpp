// The validator on modules broken on purpose: each fixture is caught by exactly its check, every other check
// passes or is skipped, and the sound fixture and the add-on itself pass.
#include <Validate/Catalog.hpp>
#include <Validate/Validator.hpp>

#include <TestPlatform.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Validate::Verdict;

// Both callbacks are empty, so a validation run through it adds nothing to the test's own output.
// What went wrong is read from the returned report instead.
class Silent : public Validate::Progress {
public:
    void Started(const Validate::CheckDefinition&) override {}
    void Ended(const Validate::CheckResult&, std::size_t, std::size_t) override {}
};

// Runs the checks of `level` on one module and returns their report. Seed and number of steps are
// fixed, so repeated runs of a test ask for the same validation.
Validate::Report Validated(const std::string& module, int level) {
    Validate::RunOptions options;
    options.settings.module = module;
    options.settings.level = level;
    options.settings.seed = 20261218;
    options.settings.steps = 60;
    // Long enough for a loaded machine of two cores under AddressSanitizer, short enough for the hanging
    // fixture to cost little.
    options.settings.unitLimit = std::chrono::milliseconds(8000);
    options.settings.replayDirectory = testing::TempDir();
    // The test is itself another program than the validator, so the one to use is named here; its
    // path comes from the build.
    options.settings.program = VALIDATE_PROGRAM;
    options.jobs = 4;
    Silent silent;
    return Validate::RunValidation(options, Validate::SelectChecks(level, {}), silent);
}

// The name is the fixture's file name without its common prefix and extension: "sound" gives
// validate-fixture-sound.apx in the fixture directory.
std::string Fixture(const std::string& name) {
    return std::string(VALIDATE_FIXTURE_DIR) + "/validate-fixture-" + name + ".apx";
}

// One line for each check with its verdict and detail, streamed into failure messages so that a
// failed expectation shows the whole run.
std::string Describe(const Validate::Report& report) {
    std::string text;
    for (const Validate::CheckResult& check : report.checks)
        text += "  " + check.name + ": " + Validate::VerdictName(check.outcome.verdict) + ": " +
                check.outcome.detail + "\n";
    return text;
}

// One row of the table: a fixture, the single check that must catch it and how. A row leaves
// `level` at 2 unless its check needs a higher one, as faults.operations does with 3.
struct BrokenFixture {
    const char* fixture;
    const char* check;
    Verdict verdict;
    const char* detail; // a part of the verdict's detail
    int level = 2;      // the level that runs its check
};

// GoogleTest finds this by the type of its argument and prints the fixture's name for a failed
// row, not the bytes of the struct.
void PrintTo(const BrokenFixture& row, std::ostream* out) {
    *out << row.fixture;
}

class FixtureTable : public testing::TestWithParam<BrokenFixture> {};

// Walks all results once. The row's check must have the expected verdict and detail, and each
// other check must be good, so a fixture that trips a second check fails here too.
TEST_P(FixtureTable, ExactlyItsCheckCatchesIt) {
    const BrokenFixture& row = GetParam();
    const Validate::Report report = Validated(Fixture(row.fixture), row.level);
    // Without this flag a report that lacks the row's check would pass the loop, as no result
    // would be compared with the row.
    bool found = false;
    for (const Validate::CheckResult& check : report.checks) {
        if (check.name == row.check) {
            found = true;
            EXPECT_EQ(check.outcome.verdict, row.verdict) << Describe(report);
            // A search and not a comparison: the row holds only the telling part, such as "heap
            // blocks", while the counts around it may differ from run to run.
            EXPECT_NE(check.outcome.detail.find(row.detail), std::string::npos) << Describe(report);
        } else {
            EXPECT_TRUE(Validate::IsGood(check.outcome.verdict)) << check.name << "\n" << Describe(report);
        }
    }
    EXPECT_TRUE(found) << row.check << " did not run\n" << Describe(report);
    EXPECT_FALSE(report.Passed());
}

INSTANTIATE_TEST_SUITE_P(
    Validator, FixtureTable,
    testing::Values(
        BrokenFixture{"throws-in-entry-point", "lifecycle.entry-points-again", Verdict::Failed,
                      "RegisterInterface a second time: an exception escaped from RegisterInterface"},
        BrokenFixture{"menu-in-initialize", "loading.steps", Verdict::Failed,
                      "Initialize: ACAPI_Register_Menu called inside Initialize"},
        BrokenFixture{"changes-locale", "process-state", Verdict::Failed, "locale changed"},
        // A Windows process has no signal handlers to ask for, but standard handles a module may change.
        TestPlatform::IsWindows
            ? BrokenFixture{"changes-standard-handle", "process-state", Verdict::Failed,
                            "standard output handle"}
            : BrokenFixture{"installs-signal-handler", "process-state", Verdict::Failed, "signal 15"},
        BrokenFixture{"leaks-per-load", "lifecycle.cycles", Verdict::Failed, "heap blocks"},
        BrokenFixture{"crashes-on-message", "events.palette", Verdict::Crashed, "palette message 8"},
        BrokenFixture{"hangs-in-event", "events.project", Verdict::TimedOut, "event 0x00000100"},
        BrokenFixture{"throws-in-notification", "sessions.random", Verdict::Failed,
                      "exception escaped from ButtonClicked"},
        BrokenFixture{"missing-layer", "sessions.standard", Verdict::Failed, "\"Erdgeschoss\" is half done"},
        BrokenFixture{"exports-third-symbol", "loading.exports", Verdict::Failed,
                      "also exported: FixtureVersion"},
        BrokenFixture{"reads-host-table-after-release", "lifecycle.own-table-copy", Verdict::Crashed,
                      "Initialize after the release"},
        BrokenFixture{"silent-create-failure", "faults.operations", Verdict::Failed,
                      "creating \"Prüfung\" failed under the fault and the user was not told", 3}),
    [](const testing::TestParamInfo<BrokenFixture>& info) {
        // GoogleTest accepts only letters, digits and underscores in the name of a parameterized
        // test, so "leaks-per-load" becomes "leaks_per_load".
        std::string name = info.param.fixture;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST(Validator, SoundFixturePassesEveryCheck) {
    const Validate::Report report = Validated(Fixture("sound"), 2);
    EXPECT_TRUE(report.Passed()) << Describe(report);
    // The two counts must add up to all results, which leaves no room for a failed, crashed or
    // timed-out check.
    EXPECT_EQ(report.Count(Verdict::Passed) + report.Count(Verdict::Skipped), report.checks.size());
}

// Stricter than the test of the sound fixture: a skipped check lowers the count of passed ones
// below the number of checks and fails this test.
TEST(Validator, AddOnPassesEveryCheckWithoutSkipping) {
    const Validate::Report report = Validated(VALIDATE_ADDON_MODULE, 2);
    EXPECT_EQ(report.Count(Verdict::Passed), report.checks.size()) << Describe(report);
}

} // namespace
