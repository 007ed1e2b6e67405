// What a check found: its verdict, and what a person needs to see why.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Validate {

enum class Verdict { Passed, Failed, Crashed, TimedOut, Skipped };

// "passed", "failed", "crashed", "timed out", "skipped".
const char* VerdictName(Verdict verdict);

// Whether the verdict lets the run pass: passed and skipped do.
bool IsGood(Verdict verdict);

// A random session's failure, made small: replaying `script` with `qmr-host run` shows it again.
struct Replay {
    std::uint64_t seed = 0;
    std::size_t step = 0;     // the step of the original session at which the failure showed
    std::size_t original = 0; // how many steps the original session had reached
    std::string file;         // where the script was written ("" when it could not be)
    std::string script;
};

struct Outcome {
    Verdict verdict = Verdict::Passed;
    // Passed: what was done ("1000 cycles"); failed: the first violation; crashed and timed out: how the
    // process ended and where; skipped: why.
    std::string detail;
    std::vector<std::string> lastLines; // the transcript lines before the failure
    std::vector<std::string> output;    // what the process printed (its first and last lines)
    // The head of a sanitizer's report: the error, the access, the first frames of each stack, the summary.
    std::vector<std::string> sanitizerReport;
    int signal = 0; // the signal that ended the process
    std::optional<Replay> replay;
    long childrenPeakKiB = 0; // the peak resident memory of the largest child the check ran

    static Outcome Pass(std::string detail);
    static Outcome Fail(std::string detail, std::vector<std::string> lastLines = {});
    static Outcome Skip(std::string why);
};

// As the child sends it to its parent.
std::string ToPayload(const Outcome& outcome);
// Throws std::runtime_error for a payload that is not one.
Outcome FromPayload(const std::string& payload);

} // namespace Validate
