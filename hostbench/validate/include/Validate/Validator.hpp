// A validation run: the chosen checks, each in a child process, several at a time, and what became of them.
#pragma once

#include "Validate/Check.hpp"
#include "Validate/Outcome.hpp"
#include "Validate/Settings.hpp"

#include <string>
#include <vector>

namespace Validate {

struct CheckResult {
    std::string name;
    std::string proves;
    Outcome outcome;
    double seconds = 0;
    long peakKiB = 0; // the peak resident memory of the check's process
};

struct Report {
    Settings settings;
    std::size_t jobs = 1;
    std::vector<CheckResult> checks; // in catalogue order
    double seconds = 0;
    long peakKiB = 0; // the highest of all checks' processes

    std::size_t Count(Verdict verdict) const;
    // Everything passed or was skipped.
    bool Passed() const;
};

// Hears of the checks as they start and end (on the calling thread).
class Progress {
public:
    virtual ~Progress() = default;
    virtual void Started(const CheckDefinition& check) = 0;
    virtual void Ended(const CheckResult& result, std::size_t done, std::size_t total) = 0;
};

// Runs `checks` as `options` say. Never throws for what a module does.
Report RunValidation(const RunOptions& options, const std::vector<const CheckDefinition*>& checks,
                     Progress& progress);

} // namespace Validate
