/*
 * Runs the chosen checks in child processes and gathers what became of them in a report. Each
 * check becomes a task whose body runs in a child and returns its outcome as payload text; when
 * the child ends, OutcomeOf turns that text, or the manner of the end, into an outcome. Results
 * are stored by the check's index, so the report keeps the order of the request whatever order the
 * children finish in.
 */
#include "Validate/Validator.hpp"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>

namespace Validate {

namespace {

// Only the unit limit comes from the settings; the other limits keep the defaults of ChildLimits.
ChildLimits LimitsFor(const Settings& settings) {
    ChildLimits limits;
    limits.unit = settings.unitLimit;
    return limits;
}

// A child that finished speaks for itself through its payload, and an unreadable payload counts as
// a failed check. In the other cases there is no payload to use, so the detail, lines, output and
// signal are taken from what the parent saw.
Outcome OutcomeOf(ChildEnd end) {
    if (end.kind == ChildEnd::Kind::Finished) {
        try {
            return FromPayload(end.result);
        } catch (const std::exception& error) {
            return Outcome::Fail(error.what());
        }
    }
    Outcome outcome;
    outcome.verdict = end.kind == ChildEnd::Kind::TimedOut ? Verdict::TimedOut : Verdict::Crashed;
    outcome.detail = end.why;
    outcome.lastLines = std::move(end.lastLines);
    outcome.output = std::move(end.output);
    outcome.signal = end.signal;
    return outcome;
}

} // namespace

std::size_t Report::Count(Verdict verdict) const {
    return static_cast<std::size_t>(
        std::count_if(checks.begin(), checks.end(),
                      [verdict](const CheckResult& check) { return check.outcome.verdict == verdict; }));
}

// Also true for a report without checks, as all_of holds for an empty range.
bool Report::Passed() const {
    return std::all_of(checks.begin(), checks.end(),
                       [](const CheckResult& check) { return IsGood(check.outcome.verdict); });
}

Report RunValidation(const RunOptions& options, const std::vector<const CheckDefinition*>& checks,
                     Progress& progress) {
    const auto started = std::chrono::steady_clock::now();
    Report report;
    report.settings = options.settings;
    report.jobs = options.jobs;
    // Sized before the run, so that the callback below can fill any slot by its index and
    // references into the vector stay valid.
    report.checks.resize(checks.size());

    const Settings& settings = report.settings;
    std::vector<ChildTask> tasks;
    tasks.reserve(checks.size());
    for (const CheckDefinition* check : checks) {
        // The check pointer is copied, but settings is a reference into report, so the tasks must
        // not outlive this call.
        tasks.push_back(ChildTask{[check, &settings](Channel& channel) {
                                      CheckContext context(settings, channel);
                                      Outcome outcome = RunCheckBody(*check, context);
                                      rusage children{};
                                      // Covers the processes that the check itself started and
                                      // waited for. On Linux ru_maxrss is in KiB and gives the
                                      // largest of them, not their sum.
                                      getrusage(RUSAGE_CHILDREN, &children);
                                      outcome.childrenPeakKiB = children.ru_maxrss;
                                      return ToPayload(outcome);
                                  },
                                  LimitsFor(settings)});
    }
    std::size_t done = 0;
    RunAllIsolated(
        tasks, options.jobs, [&](std::size_t index) { progress.Started(*checks[index]); },
        [&](std::size_t index, ChildEnd end) {
            CheckResult& result = report.checks[index];
            result.name = std::string(checks[index]->name);
            result.proves = std::string(checks[index]->proves);
            result.seconds = end.seconds;
            // Read before end is moved into OutcomeOf, as the seconds are above.
            const long ownPeak = end.peakKiB;
            result.outcome = OutcomeOf(std::move(end));
            // Takes the larger and does not add: 40000 KiB for the child and 52000 for a process
            // it started give 52000.
            result.peakKiB = std::max(ownPeak, result.outcome.childrenPeakKiB);
            report.peakKiB = std::max(report.peakKiB, result.peakKiB);
            progress.Ended(result, ++done, checks.size());
        });
    // Time on the clock for the whole run, so with several jobs it can be less than the sum of the
    // checks' own times.
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return report;
}

} // namespace Validate
