// What a validation run tells: a line of progress per check on a terminal, a summary table at the end, and
// reports for CI systems (JSON, JUnit XML).
#pragma once

#include "Validate/Validator.hpp"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace Validate {

// The run's first line: the module, the level, the seed and the number of checks.
std::string RunHeading(const RunOptions& options, std::size_t checkCount);

// One line per check as it ends; on a terminal also a status line of the checks under way.
class ProgressPrinter : public Progress {
public:
    ProgressPrinter(std::ostream& out, bool terminal);
    void Started(const CheckDefinition& check) override;
    void Ended(const CheckResult& result, std::size_t done, std::size_t total) override;

private:
    void ShowRunning();

    std::ostream& out;
    bool terminal;
    std::vector<std::string> running;
};

// One row per check (verdict, name, time, detail), then what went wrong in full, then the counts.
std::string SummaryTable(const Report& report);

// Both throw std::runtime_error when the file cannot be written.
void WriteJsonReport(const Report& report, const std::filesystem::path& file);
void WriteJUnitReport(const Report& report, const std::filesystem::path& file);
// Nothing when this build writes JUnit reports; else why not: "not in this build: ...".
std::optional<std::string> JUnitReportMissing();

} // namespace Validate
