/*
 * Writes the whole run as one indented JSON document: the settings and totals first, then an entry
 * for each check. WriteJsonReport builds the tree in memory, with CheckJson making the entries,
 * and opens the file only when the tree is complete. A file that cannot be opened or written ends
 * in an exception that names it.
 */
#include "Validate/Reports.hpp"

#include <Bench/Utf8Path.hpp>

#include <nlohmann/json.hpp>

#include <fstream>
#include <stdexcept>

namespace Validate {

namespace {

nlohmann::json CheckJson(const CheckResult& check) {
    const Outcome& outcome = check.outcome;
    nlohmann::json json = {
        {"name", check.name},       {"proves", check.proves},   {"result", VerdictName(outcome.verdict)},
        {"detail", outcome.detail}, {"seconds", check.seconds}, {"peakKiB", check.peakKiB}};
    // The optional keys appear only when they have something to say, so a reader must test for
    // them. A signal of 0 stands for none.
    if (outcome.signal != 0)
        json["signal"] = outcome.signal;
    if (!outcome.lastLines.empty())
        json["lastLines"] = outcome.lastLines;
    if (!outcome.output.empty())
        json["output"] = outcome.output;
    if (outcome.replay) {
        json["replay"] = {{"seed", outcome.replay->seed},
                          {"step", outcome.replay->step},
                          {"originalSteps", outcome.replay->original},
                          {"file", outcome.replay->file},
                          {"script", outcome.replay->script}};
    }
    return json;
}

} // namespace

void WriteJsonReport(const Report& report, const std::filesystem::path& file) {
    // An explicit array, so that a run without checks gives [] and not null.
    nlohmann::json checks = nlohmann::json::array();
    for (const CheckResult& check : report.checks)
        checks.push_back(CheckJson(check));
    // The JSON library turns a braced list of pairs that begin with strings into an object, which
    // is how "counts" becomes a nested one.
    const nlohmann::json json = {{"module", Bench::Utf8(report.settings.module)},
                                 {"level", report.settings.level},
                                 {"seed", report.settings.seed},
                                 {"jobs", report.jobs},
                                 {"passed", report.Passed()},
                                 {"seconds", report.seconds},
                                 {"peakKiB", report.peakKiB},
                                 {"counts",
                                  {{"passed", report.Count(Verdict::Passed)},
                                   {"failed", report.Count(Verdict::Failed)},
                                   {"crashed", report.Count(Verdict::Crashed)},
                                   {"timedOut", report.Count(Verdict::TimedOut)},
                                   {"skipped", report.Count(Verdict::Skipped)}}},
                                 {"checks", checks}};
    std::ofstream out(file, std::ios::out | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write the report to " + Bench::Utf8(file));
    // Transcript and output texts may hold broken UTF-8. Without the replace handler dump would
    // throw here, after the old file has already been emptied.
    out << json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // The test above covers opening the file; this one covers the write.
    if (!out)
        throw std::runtime_error("cannot write the report to " + Bench::Utf8(file));
}

} // namespace Validate
