// The summary table and the progress lines.
#include "Validate/Reports.hpp"

#include <Bench/Utf8Path.hpp>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace Validate {

namespace {

// Counted in bytes, as Shortened measures. The table's detail column gets all 72; a progress line
// gets 62, since its count in brackets takes room too.
constexpr std::size_t DetailWidth = 72;

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}

// The argument is in KiB, so 1536 comes out as "1.5 MiB".
std::string MiB(long kiB) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(kiB) / 1024.0);
    return text;
}

// Only ever lengthens, counting bytes. A text as long as the column or longer comes back as it is,
// with no gap after it, so the columns behind it shift right in that row.
std::string Padded(std::string text, std::size_t width) {
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

// Cut at a whole UTF-8 character.
std::string Shortened(const std::string& text, std::size_t width) {
    // With no line break, find gives npos and substr takes the whole text.
    std::string firstLine = text.substr(0, text.find('\n'));
    if (firstLine.size() <= width)
        return firstLine;
    // Room for the three dots. The width must be at least 3, or the unsigned subtraction wraps
    // around.
    std::size_t cut = width - 3;
    // The byte at the cut is the first one dropped. If it continues a character (10xxxxxx), the
    // cut moves back to that character's first byte. With width 72 the cut starts at 69; a
    // two-byte character at 68 and 69 moves it to 68, and the result has 71 bytes.
    while (cut > 0 && (static_cast<unsigned char>(firstLine[cut]) & 0xC0) == 0x80)
        --cut;
    return firstLine.substr(0, cut) + "...";
}

std::size_t NameWidth(const Report& report) {
    // The length of the heading "Check", so that the column fits its title even when the names are
    // shorter or there are none.
    std::size_t width = 5;
    for (const CheckResult& check : report.checks)
        width = std::max(width, check.name.size());
    return width + 2;
}

std::string Row(const CheckResult& check, std::size_t nameWidth) {
    return "  " + Padded(VerdictName(check.outcome.verdict), 11) + Padded(check.name, nameWidth) +
           Padded(Seconds(check.seconds), 9) + Shortened(check.outcome.detail, DetailWidth);
}

// Without lines the title is left out as well, so that Explain can call this for each section
// unconditionally.
void Indented(std::ostringstream& text, const char* title, const std::vector<std::string>& lines) {
    if (lines.empty())
        return;
    text << "    " << title << ":\n";
    for (const std::string& line : lines)
        text << "      " << line << '\n';
}

// Gives the whole detail, where Row shows its first line cut to DetailWidth.
void Explain(std::ostringstream& text, const CheckResult& check) {
    text << '\n'
         << check.name << ' ' << VerdictName(check.outcome.verdict) << ": " << check.outcome.detail << '\n';
    Indented(text, "last transcript lines", check.outcome.lastLines);
    Indented(text, "the process printed", check.outcome.output);
    if (const auto& replay = check.outcome.replay) {
        text << "    seed " << replay->seed << ", step " << replay->step << "; a replay of "
             << std::count(replay->script.begin(), replay->script.end(), '\n') << " lines";
        text << (replay->file.empty() ? std::string(" (not written)") : " in " + replay->file) << ":\n";
        std::istringstream lines(replay->script);
        for (std::string line; std::getline(lines, line);)
            text << "      " << line << '\n';
    }
}

} // namespace

std::string RunHeading(const RunOptions& options, std::size_t checkCount) {
    const Settings& settings = options.settings;
    return "qmr-host validate " + Bench::Utf8(settings.module) + ": level " + std::to_string(settings.level) +
           ", seed " + std::to_string(settings.seed) + ", " + std::to_string(checkCount) +
           (checkCount == 1 ? " check, " : " checks, ") + std::to_string(options.jobs) + " at a time\n";
}

ProgressPrinter::ProgressPrinter(std::ostream& out, bool terminal) : out(out), terminal(terminal) {}

void ProgressPrinter::Started(const CheckDefinition& check) {
    running.emplace_back(check.name);
    ShowRunning();
}

// The finished check leaves the running list first, so that the line drawn again at the end no
// longer names it. The list is kept up even when nothing is printed.
void ProgressPrinter::Ended(const CheckResult& result, std::size_t done, std::size_t total) {
    running.erase(std::remove(running.begin(), running.end(), result.name), running.end());
    if (!terminal)
        return;
    const std::string count = std::to_string(done) + "/" + std::to_string(total);
    // The carriage return and the erase sequence clear the "running:" line, the result takes its
    // place and ends with a line break, and ShowRunning draws a new one below.
    out << "\r\033[K[" << Padded(count, 5) << "] " << Padded(VerdictName(result.outcome.verdict), 10)
        << Padded(result.name, 34) << Padded(Seconds(result.seconds), 9)
        << Shortened(result.outcome.detail, DetailWidth - 10) << '\n';
    ShowRunning();
}

// Leaves the line without a line break, so that the next call can return to its start and
// overwrite it.
void ProgressPrinter::ShowRunning() {
    if (!terminal)
        return;
    out << "\r\033[K";
    if (!running.empty()) {
        std::string line = "running:";
        for (const std::string& name : running)
            line += " " + name;
        // The erase reaches just the terminal row the cursor is on, so a line long enough to wrap
        // would leave remains behind.
        out << Shortened(line, 110);
    }
    // No line break ends this line, so it may stay in the buffer unless flushed.
    out << std::flush;
}

std::string SummaryTable(const Report& report) {
    std::ostringstream text;
    const std::size_t nameWidth = NameWidth(report);
    // These widths must match those in Row: 11, the name's width and 9.
    text << "  " << Padded("Result", 11) << Padded("Check", nameWidth) << Padded("Time", 9) << "Detail\n";
    for (const CheckResult& check : report.checks)
        text << Row(check, nameWidth) << '\n';
    for (const CheckResult& check : report.checks)
        if (!IsGood(check.outcome.verdict))
            Explain(text, check);
    text << '\n'
         << report.Count(Verdict::Passed) << " passed, " << report.Count(Verdict::Failed) << " failed, "
         << report.Count(Verdict::Crashed) << " crashed, " << report.Count(Verdict::TimedOut)
         << " timed out, " << report.Count(Verdict::Skipped) << " skipped in " << Seconds(report.seconds)
         << "; peak memory of a check " << MiB(report.peakKiB) << '\n';
    return text.str();
}

} // namespace Validate
