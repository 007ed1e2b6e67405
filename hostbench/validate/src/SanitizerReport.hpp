// What a sanitizer reports in a child: into a file of the child's own, so that only a sanitizer's own report
// is taken for one, and what the module prints stays its output. Of a report the head is kept (the error,
// the access, the first frames of each stack) and its summary; the shadow memory's map and legend are not.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace Validate {

// The variables that send each sanitizer's report into files beginning with `prefix` (the runtime adds the
// process id), keeping the options given from outside.
std::vector<std::pair<std::string, std::string>>
SanitizerReportEnvironment(const std::filesystem::path& prefix);

// The head of the first report among the files in `directory`; empty when none holds one.
std::vector<std::string> ReadSanitizerReport(const std::filesystem::path& directory);

// The head of a report's text: its lines up to the shadow memory's map, at most `most` of them, then its
// summary line when that was left out. Empty when the text holds no report.
std::vector<std::string> ReportHead(const std::string& text, std::size_t most = 40);

// The line that says what went wrong: "==12==ERROR: AddressSanitizer: heap-buffer-overflow on ...", or a
// "runtime error:" line.
std::string ReportErrorLine(const std::vector<std::string>& head);

} // namespace Validate
