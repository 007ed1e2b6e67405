// What only a sanitizer sees, in a build with one (the fixtures are then built with it too): the validator
// keeps a sanitizer's report with its head, and a module that overflows a heap block is caught by exactly
// the check that made it do so.
#include "ValidationRun.hpp"

#include <gtest/gtest.h>

namespace {

using Validate::Verdict;
using ValidateTests::Describe;
using ValidateTests::Fixture;
using ValidateTests::Holds;
using ValidateTests::Validated;

TEST(ValidatorResults, SanitizerReportKeepsItsHead) {
    const Validate::Report report = Validated(Fixture("overflows-heap"), 2);
    for (const Validate::CheckResult& check : report.checks) {
        if (check.name != "events.palette") {
            EXPECT_TRUE(Validate::IsGood(check.outcome.verdict)) << check.name << "\n" << Describe(report);
            continue;
        }
        const Validate::Outcome& outcome = check.outcome;
        EXPECT_EQ(outcome.verdict, Verdict::Crashed) << Describe(report);
        EXPECT_NE(outcome.detail.find("ERROR: AddressSanitizer: heap-buffer-overflow"), std::string::npos);
        EXPECT_TRUE(Holds(outcome.sanitizerReport, "WRITE of size 1"));
        EXPECT_TRUE(Holds(outcome.sanitizerReport, "#0 "));
        EXPECT_TRUE(Holds(outcome.sanitizerReport, "SUMMARY: AddressSanitizer"));
        EXPECT_FALSE(Holds(outcome.sanitizerReport, "Shadow byte legend"));
    }
    EXPECT_FALSE(report.Passed());
}

} // namespace
