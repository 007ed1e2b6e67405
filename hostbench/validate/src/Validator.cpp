/*
 * Runs the chosen checks in child processes and gathers their results in one report. RunValidation
 * settles the paths, obtains the loading gate's outcome if it was chosen or a chosen check needs
 * it, then skips or runs the rest. Each check becomes a ChildTask, its ChildEnd becomes an
 * Outcome, and that goes into the place the check had in the caller's list. The order matters: the
 * gate must have ended before the rest are sorted into run and skipped.
 */
#include "Validate/Validator.hpp"

#include "Jobs.hpp"

#include <Validate/Catalog.hpp>

#include <algorithm>
#include <chrono>

namespace Validate {

namespace {

// The check whose result says whether the module loads cleanly: the checks that need a loaded module run
// only when it passed, and are skipped with its detail when it did not.
constexpr std::string_view LoadingGate = "loading.steps";

// Takes the end by value because its lines are moved out. Any kind but Finished and TimedOut
// counts as a crash.
Outcome OutcomeOf(ChildEnd end) {
    if (end.kind == ChildEnd::Kind::Finished) {
        // A child can finish and still hand back a payload that does not parse; that fails this
        // one check instead of ending the run.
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
    outcome.sanitizerReport = std::move(end.sanitizerReport);
    outcome.signal = end.signal;
    return outcome;
}

ChildTask TaskFor(const CheckDefinition& check, const Settings& settings) {
    ChildTask task{MakeJob("check", {{"name", check.name}}), settings, ChildLimits{}, nullptr};
    task.limits.unit = settings.unitLimit;
    return task;
}

CheckResult ResultOf(const CheckDefinition& check, ChildEnd end) {
    CheckResult result;
    result.name = std::string(check.name);
    result.proves = std::string(check.proves);
    result.seconds = end.seconds;
    // Read before `end` is moved from on the next line.
    const long ownPeak = end.peakKiB;
    result.outcome = OutcomeOf(std::move(end));
    // The larger of the two, not their sum: 50000 KiB for the child itself and 80000 for its own
    // children give 80000.
    result.peakKiB = std::max(ownPeak, result.outcome.childrenPeakKiB);
    return result;
}

// The catalogue must hold a check of this name, as the search result is used without a test.
// RunValidation recognises the gate by address, so its callers must pass pointers to the
// catalogue's own entries, not copies.
const CheckDefinition& Gate() {
    const auto all = AllChecks();
    return *std::find_if(all.begin(), all.end(),
                         [](const CheckDefinition& check) { return check.name == LoadingGate; });
}

// Runs `checks` in children, `jobs` at a time, into their places in `report`.
void RunChecks(const std::vector<const CheckDefinition*>& checks, const std::vector<std::size_t>& places,
               const RunOptions& options, Report& report, Progress& progress, std::size_t& done) {
    std::vector<ChildTask> tasks;
    tasks.reserve(checks.size());
    for (const CheckDefinition* check : checks)
        tasks.push_back(TaskFor(*check, report.settings));
    RunAllIsolated(
        tasks, options.jobs, [&](std::size_t index) { progress.Started(*checks[index]); },
        [&](std::size_t index, ChildEnd end) {
            // `index` counts within this batch, `places` leads to the row in the report. The rows
            // were made beforehand, so the reference stays valid. The report and `done` are
            // changed here without a lock, so these calls must come one at a time.
            CheckResult& result = report.checks[places[index]];
            result = ResultOf(*checks[index], std::move(end));
            report.peakKiB = std::max(report.peakKiB, result.peakKiB);
            progress.Ended(result, ++done, report.checks.size());
        });
}

// For a gate that was not chosen: its outcome decides about the others, but it gets no row, no
// progress line and no part in the peak memory.
Outcome GateOutcome(const Settings& settings) {
    return ResultOf(Gate(), RunIsolated(TaskFor(Gate(), settings))).outcome;
}

// What the run's children are given: the module, the replays' folder and the program as this process finds
// them now, so that a module that changes the working directory changes nothing of the run's.
Settings Resolved(Settings settings) {
    settings.module = std::filesystem::absolute(settings.module);
    // An empty folder means the current one, while an empty program stays empty.
    settings.replayDirectory =
        std::filesystem::absolute(settings.replayDirectory.empty() ? "." : settings.replayDirectory);
    if (!settings.program.empty())
        settings.program = std::filesystem::absolute(settings.program);
    return settings;
}

} // namespace

std::size_t Report::Count(Verdict verdict) const {
    return static_cast<std::size_t>(
        std::count_if(checks.begin(), checks.end(),
                      [verdict](const CheckResult& check) { return check.outcome.verdict == verdict; }));
}

bool Report::Passed() const {
    // True for a report without checks.
    return std::all_of(checks.begin(), checks.end(),
                       [](const CheckResult& check) { return IsGood(check.outcome.verdict); });
}

Report RunValidation(const RunOptions& options, const std::vector<const CheckDefinition*>& checks,
                     Progress& progress) {
    const auto started = std::chrono::steady_clock::now();
    Report report;
    report.settings = Resolved(options.settings);
    report.jobs = options.jobs;
    // One row for each check up front, so that results can arrive in any order and still stand in
    // the caller's.
    report.checks.resize(checks.size());
    std::size_t done = 0;

    // The gate first, reported where it was chosen; then the rest, which may depend on it.
    const auto gate = std::find(checks.begin(), checks.end(), &Gate());
    std::optional<Outcome> loading;
    if (gate != checks.end()) {
        const std::size_t place = static_cast<std::size_t>(gate - checks.begin());
        RunChecks({&Gate()}, {place}, options, report, progress, done);
        loading = report.checks[place].outcome;
    } else if (std::any_of(checks.begin(), checks.end(),
                           [](const CheckDefinition* check) { return check->needsCleanLoad; })) {
        loading = GateOutcome(report.settings);
    }
    // `loading` is empty only when no chosen check needs a clean load. When this is false it
    // therefore holds a value, which the skip text below relies on.
    const bool loads = !loading || IsGood(loading->verdict);
    std::vector<const CheckDefinition*> rest;
    std::vector<std::size_t> places;
    for (std::size_t i = 0; i < checks.size(); ++i) {
        if (checks[i] == &Gate())
            continue;
        if (checks[i]->needsCleanLoad && !loads) {
            CheckResult& skipped = report.checks[i];
            skipped.name = std::string(checks[i]->name);
            skipped.proves = std::string(checks[i]->proves);
            skipped.outcome = Outcome::Skip("the module does not load cleanly (" + std::string(LoadingGate) +
                                            " " + VerdictName(loading->verdict) + "): " + loading->detail);
            // A skipped check is announced and ended like one that ran, so the count still reaches
            // the total.
            progress.Started(*checks[i]);
            progress.Ended(skipped, ++done, checks.size());
            continue;
        }
        // With the gate second of three checks, `rest` holds the first and third and `places`
        // holds 0 and 2.
        rest.push_back(checks[i]);
        places.push_back(i);
    }
    RunChecks(rest, places, options, report, progress, done);
    // Includes the gate's run even when it has no row.
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return report;
}

} // namespace Validate
