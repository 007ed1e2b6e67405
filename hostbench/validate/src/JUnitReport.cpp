// The run as JUnit XML, the form CI systems read: one test case per check, a failure element for a failed
// check, an error element for one that crashed or timed out, a skipped element with its reason.
#include "Validate/Reports.hpp"

#include <Bench/Utf8Path.hpp>

#include <tinyxml2.h>

#include <cstdio>
#include <stdexcept>

namespace Validate {

namespace {

// XML 1.0 admits neither most control characters nor broken UTF-8, escaped or not: each becomes U+FFFD.
std::string XmlSafe(const std::string& text) {
    // The result can outgrow the reserved size, since one bad byte becomes the three bytes of
    // U+FFFD.
    std::string safe;
    safe.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the length of the sequence: 0xC3 >> 5 is 0x6, so two
        // bytes. A stray continuation byte such as 0x82 matches no pattern and gets 0, which
        // counts as invalid.
        std::size_t length = byte < 0x80           ? 1
                             : (byte >> 5) == 0x6  ? 2
                             : (byte >> 4) == 0xE  ? 3
                             : (byte >> 3) == 0x1E ? 4
                                                   : 0;
        // The length test comes first, so that the loop below never reads past the end when a
        // sequence is cut off.
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (valid && length == 1 && byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r')
            valid = false;
        if (!valid) {
            // Only one byte is given up and the scan resumes at the next, so a good character
            // right after a broken one survives. A text that ends in E2 82 gets two replacements:
            // the first for the cut sequence, the second for the stray 82.
            safe += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        safe.append(text, i, length);
        i += length;
    }
    return safe;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

std::string SecondsText(double seconds) {
    char text[32];
    // Three decimals, so 1.23456 becomes "1.235" and anything under half a millisecond shows as
    // "0.000".
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

// What a person reading the CI's page needs besides the message: the last lines, the output, the replay.
std::string Body(const Outcome& outcome) {
    // The text is put together raw. AddCase passes the whole of it through XmlSafe, so each
    // section added here is covered without a call of its own.
    std::string body = outcome.detail + "\n";
    if (!outcome.lastLines.empty())
        body += "\nlast transcript lines:\n" + Joined(outcome.lastLines);
    if (!outcome.output.empty())
        body += "\nthe process printed:\n" + Joined(outcome.output);
    if (outcome.replay)
        body += "\nreplay (seed " + std::to_string(outcome.replay->seed) + ", step " +
                std::to_string(outcome.replay->step) + "):\n" + outcome.replay->script;
    return body;
}

// Adds one testcase to the suite. The verdict decides its child element, and a passed check has
// none, which is how the format says success.
void AddCase(tinyxml2::XMLDocument& document, tinyxml2::XMLElement& suite, const CheckResult& check) {
    tinyxml2::XMLElement* testCase = suite.InsertNewChildElement("testcase");
    // The part before the first dot groups the checks: "load.twice" gets the class name
    // "validate.load". Without a dot, find returns npos and substr keeps the whole name.
    const std::string group = check.name.substr(0, check.name.find('.'));
    testCase->SetAttribute("classname", ("validate." + group).c_str());
    testCase->SetAttribute("name", check.name.c_str());
    testCase->SetAttribute("time", SecondsText(check.seconds).c_str());
    const Outcome& outcome = check.outcome;
    const char* element = nullptr;
    switch (outcome.verdict) {
    case Verdict::Passed:
        return;
    case Verdict::Skipped:
        testCase->InsertNewChildElement("skipped")->SetAttribute("message", XmlSafe(outcome.detail).c_str());
        return;
    case Verdict::Failed:
        element = "failure";
        break;
    // Both verdicts become an error element, so WriteJUnitReport has to add the two counts for the
    // suite's errors attribute.
    case Verdict::Crashed:
    case Verdict::TimedOut:
        element = "error";
        break;
    }
    tinyxml2::XMLElement* problem = testCase->InsertNewChildElement(element);
    problem->SetAttribute("message", XmlSafe(outcome.detail).c_str());
    problem->SetAttribute("type", VerdictName(outcome.verdict));
    // tinyxml2 escapes markup characters such as < and & when it prints, so XmlSafe deals only
    // with what escaping cannot mend. The text node comes from the document because the document
    // owns the memory of its nodes.
    problem->InsertEndChild(document.NewText(XmlSafe(Body(outcome)).c_str()));
}

} // namespace

// No reason to refuse: this build can write the report. The variant without the XML library
// defines the same two functions, so a program links one of the two files.
std::optional<std::string> JUnitReportMissing() {
    return std::nullopt;
}

void WriteJUnitReport(const Report& report, const std::filesystem::path& file) {
    // The document owns every element made below, so the raw pointers are good only while it
    // lives. Nothing reaches the disk before SaveFile at the end.
    tinyxml2::XMLDocument document;
    document.InsertEndChild(document.NewDeclaration());
    tinyxml2::XMLElement* suites = document.NewElement("testsuites");
    document.InsertEndChild(suites);
    tinyxml2::XMLElement* suite = suites->InsertNewChildElement("testsuite");
    // With two crashed checks and one timed out, the suite reports three errors, matching the
    // error elements AddCase writes.
    const std::size_t errors = report.Count(Verdict::Crashed) + report.Count(Verdict::TimedOut);
    suite->SetAttribute(
        "name", ("qmr-host validate " + XmlSafe(Bench::Utf8(report.settings.module.filename()))).c_str());
    // The cast picks one of SetAttribute's several number overloads.
    suite->SetAttribute("tests", static_cast<unsigned>(report.checks.size()));
    suite->SetAttribute("failures", static_cast<unsigned>(report.Count(Verdict::Failed)));
    suite->SetAttribute("errors", static_cast<unsigned>(errors));
    suite->SetAttribute("skipped", static_cast<unsigned>(report.Count(Verdict::Skipped)));
    suite->SetAttribute("time", SecondsText(report.seconds).c_str());
    tinyxml2::XMLElement* properties = suite->InsertNewChildElement("properties");
    const auto property = [&](const char* name, const std::string& value) {
        tinyxml2::XMLElement* element = properties->InsertNewChildElement("property");
        element->SetAttribute("name", name);
        element->SetAttribute("value", XmlSafe(value).c_str());
    };
    property("module", Bench::Utf8(report.settings.module));
    property("level", std::to_string(report.settings.level));
    property("seed", std::to_string(report.settings.seed));
    // The cases come after the properties element and keep the order of the report's checks.
    for (const CheckResult& check : report.checks)
        AddCase(document, *suite, check);
    if (document.SaveFile(file.c_str()) != tinyxml2::XML_SUCCESS)
        throw std::runtime_error("cannot write the JUnit report to " + Bench::Utf8(file));
}

} // namespace Validate
