// A report with one check of each verdict, for the tests of the reports.
#pragma once

#include <Validate/Reports.hpp>

#include <string>

namespace ValidateTest {

using Validate::Verdict;

inline Validate::CheckResult Result(const std::string& name, Verdict verdict, const std::string& detail) {
    Validate::CheckResult result;
    result.name = name;
    result.outcome.verdict = verdict;
    result.outcome.detail = detail;
    result.seconds = 0.25;
    return result;
}

// One check of each verdict, with what a module may put into a detail: a control character, broken UTF-8,
// markup.
inline Validate::Report EveryVerdict() {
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
    return report;
}

} // namespace ValidateTest
