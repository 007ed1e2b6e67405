/*
 * Has the sanitizers write their reports to files, then reads back the part worth showing.
 * SanitizerReportEnvironment gives the variables for a process to be started; after it has run,
 * ReadSanitizerReport searches the directory and ReportHead shortens the first report found.
 * ReportErrorLine then picks the one line that names the error.
 */
#include "SanitizerReport.hpp"

#include <Bench/Utf8Path.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

namespace Validate {

namespace {

// The frames kept of each stack: where it happened, and what called that.
constexpr std::size_t FramesKept = 8;

// A line that begins a report, or says what went wrong.
bool IsErrorLine(const std::string& line) {
    return line.find("runtime error:") != std::string::npos ||
           (line.find("Sanitizer") != std::string::npos &&
            (line.find("ERROR: ") != std::string::npos ||
             line.find("WARNING: ThreadSanitizer") != std::string::npos));
}

// "    #12 0x4f3a in ..." is frame 12.
std::optional<std::size_t> FrameNumber(const std::string& line) {
    // For "    #12 0x4f3a" the hash is at index 4, and strtoul reads from index 5 up to the space.
    const std::size_t hash = line.find_first_not_of(' ');
    if (hash == std::string::npos || line[hash] != '#' || hash + 1 >= line.size() ||
        std::isdigit(static_cast<unsigned char>(line[hash + 1])) == 0)
        return std::nullopt;
    return static_cast<std::size_t>(std::strtoul(line.c_str() + hash + 1, nullptr, 10));
}

// A file that cannot be opened gives an empty text, in which ReportHead finds no report.
std::string ReadWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::vector<std::pair<std::string, std::string>>
SanitizerReportEnvironment(const std::filesystem::path& prefix) {
    std::vector<std::pair<std::string, std::string>> variables;
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        const char* given = std::getenv(name);
        std::string options = given != nullptr ? given : "";
        // Options are separated by colons, and a later one overrides an earlier one. The caller's
        // own options are kept, but log_path goes last so that it wins: "halt_on_error=1" becomes
        // "halt_on_error=1:log_path=" and the prefix.
        if (!options.empty())
            options += ':';
        variables.emplace_back(name, options + "log_path=" + Bench::Utf8(prefix));
    }
    return variables;
}

// Text before the first error line is dropped, and without such a line the result is empty. `most`
// limits the copied lines only; the notes on left-out frames and the summary are added regardless.
std::vector<std::string> ReportHead(const std::string& text, std::size_t most) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    const auto first = std::find_if(lines.begin(), lines.end(), IsErrorLine);
    if (first == lines.end())
        return {};
    std::vector<std::string> head;
    std::string summary;
    std::size_t framesLeftOut = 0;
    for (auto line = first; line != lines.end(); ++line) {
        // The dump of shadow memory ends the useful part, so nothing after it is looked at.
        if (line->starts_with("Shadow bytes around") || line->starts_with("Shadow byte legend"))
            break;
        if (line->starts_with("SUMMARY: "))
            summary = *line;
        const std::optional<std::size_t> frame = FrameNumber(*line);
        // Frames count from 0 in each stack, so #0 to #7 stay and the limit starts afresh with the
        // next stack. A stack of 12 frames followed by another line gives eight frames and "... 4
        // more frames".
        if (frame && *frame >= FramesKept) {
            ++framesLeftOut;
            continue;
        }
        if (framesLeftOut > 0) {
            head.push_back("    ... " + std::to_string(framesLeftOut) + " more frames");
            framesLeftOut = 0;
        }
        // The loop goes on when the head is full, because the summary may still follow.
        if (head.size() < most)
            head.push_back(*line);
    }
    // Added only if the limit kept it out, so it does not appear twice.
    if (!summary.empty() && std::find(head.begin(), head.end(), summary) == head.end())
        head.push_back(summary);
    return head;
}

std::vector<std::string> ReadSanitizerReport(const std::filesystem::path& directory) {
    // With the error code a missing directory does not throw: the loop runs over nothing and the
    // result is empty.
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error))
        files.push_back(entry.path());
    // Directory order is unspecified; sorting makes the choice repeatable when several processes
    // left reports. The order is by text, so "log.100" comes before "log.99".
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files)
        if (std::vector<std::string> head = ReportHead(ReadWhole(file)); !head.empty())
            return head;
    return {};
}

std::string ReportErrorLine(const std::vector<std::string>& head) {
    const auto line = std::find_if(head.begin(), head.end(), IsErrorLine);
    if (line == head.end())
        return "";
    // "==12345==ERROR: AddressSanitizer: ..." without the process id.
    const std::size_t error = line->find("ERROR: ");
    // A line without "ERROR: ", such as one with "runtime error:", is returned whole.
    return error != std::string::npos ? line->substr(error) : *line;
}

} // namespace Validate
