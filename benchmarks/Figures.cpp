/*
 * Folds finished benchmark runs into one entry per registered name and answers queries about them.
 * The collector hands its runs to Add before it decides what the console shows, so hiding a line
 * loses no data. Lookups of times and counters go through Find, which turns an absent, failed or
 * empty entry into an Unmeasured exception. Instruction counts sit in a separate map and come back
 * as an empty optional when absent.
 */
#include "Figures.hpp"

#include <algorithm>

namespace Benchmarks {

void Figures::Add(const benchmark::BenchmarkReporter::Run& run) {
    if (run.run_type != benchmark::BenchmarkReporter::Run::RT_Iteration)
        return;
    // The name as registered, without the suffixes that Google Benchmark adds ("/iterations:4").
    Figure& figure = figures[run.run_name.function_name];
    if (run.error_occurred) {
        // Times from other repetitions stay in the entry, but Find tests the error first, so one
        // failed repetition makes the whole benchmark unmeasured.
        figure.error = run.error_message;
        return;
    }
    if (run.iterations <= 0)
        return;
    repetitions = std::max(repetitions, static_cast<int>(run.repetitions));
    const double cpuSeconds = run.cpu_accumulated_time / static_cast<double>(run.iterations);
    // The first repetition falls back on its own time. For example, 0.8 s over 4 iterations stores
    // 0.2, and a later 1.2 s over 4 gives 0.3 and leaves 0.2.
    figure.cpuSeconds = std::min(figure.cpuSeconds.value_or(cpuSeconds), cpuSeconds);
    for (const auto& [counterName, counter] : run.counters) {
        // emplace leaves an existing value alone and returns its place, which is then raised if
        // this run's value is higher.
        const auto [place, added] = figure.counters.emplace(counterName, counter.value);
        if (!added)
            place->second = std::max(place->second, counter.value);
    }
}

bool Figures::AnyFailed() const {
    return std::ranges::any_of(figures, [](const auto& entry) { return entry.second.error.has_value(); });
}

const Figures::Figure& Figures::Find(const std::string& name) const {
    const auto found = figures.find(name);
    if (found == figures.end())
        throw Unmeasured(name + " did not run", false);
    if (found->second.error)
        throw Unmeasured(name + " failed", true);
    if (!found->second.cpuSeconds)
        throw Unmeasured(name + " gave no figure", true);
    return found->second;
}

double Figures::CpuSeconds(const std::string& name) const {
    return *Find(name).cpuSeconds;
}

double Figures::Counter(const std::string& name, const std::string& counter) const {
    const Figure& figure = Find(name);
    const auto found = figure.counters.find(counter);
    if (found == figure.counters.end())
        throw Unmeasured(name + " has no counter " + counter, true);
    return found->second;
}

std::optional<double> Figures::Instructions(const std::string& name) const {
    const auto found = instructions.find(name);
    if (found == instructions.end())
        return std::nullopt;
    return found->second;
}

void FigureCollector::ReportRuns(const std::vector<Run>& runs) {
    std::vector<Run> shown;
    for (const Run& run : runs) {
        figures.Add(run);
        // Errors pass even when repeated, since a failed repetition would otherwise vanish from
        // the console.
        if (run.run_type == Run::RT_Aggregate || run.repetitions <= 1 || run.error_occurred)
            shown.push_back(run);
    }
    if (!shown.empty())
        ConsoleReporter::ReportRuns(shown);
}

} // namespace Benchmarks
