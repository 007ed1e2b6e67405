// The run's JUnit report as CI systems read it (where the build has one).
#include "EveryVerdict.hpp"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <fstream>

namespace {

using ValidateTest::EveryVerdict;

// Writes the report to a file and reads it back with an independent parser, so broken escaping
// shows as a load error.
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
    // A crash and a timeout both count as errors; only the verdict Failed counts as a failure.
    // With the skipped and the passed check that makes 2 + 1 + 1 + 1 = 5.
    EXPECT_EQ(suite->IntAttribute("errors"), 2);
    EXPECT_EQ(suite->IntAttribute("skipped"), 1);
    std::vector<std::string> seen;
    for (const tinyxml2::XMLElement* testCase = suite->FirstChildElement("testcase"); testCase != nullptr;
         testCase = testCase->NextSiblingElement("testcase")) {
        const tinyxml2::XMLElement* problem = testCase->FirstChildElement();
        // The first child element of a case tells its verdict; a passed case has none and is noted
        // as "-".
        seen.push_back(std::string(testCase->Attribute("name")) + ":" + (problem ? problem->Name() : "-"));
    }
    EXPECT_EQ(seen,
              (std::vector<std::string>{"loading.steps:-", "lifecycle.cycles:failure", "events.palette:error",
                                        "events.project:error", "sessions.standard:skipped"}));
    const tinyxml2::XMLElement* failure =
        suite->FirstChildElement("testcase")->NextSiblingElement("testcase")->FirstChildElement("failure");
    // XML 1.0 cannot hold the byte 0x01, and 0xC3 alone is an unfinished UTF-8 sequence. Each is
    // replaced by U+FFFD (EF BF BD), while "<&>" comes back unchanged.
    EXPECT_STREQ(failure->Attribute("message"), "heap blocks 1 → 2 <&> \xEF\xBF\xBD \xEF\xBF\xBD");
    EXPECT_NE(std::string(failure->GetText()).find("MenuCommandHandler(menu 32502)"), std::string::npos);
}

} // namespace
