#include "Figures.hpp"

namespace Benchmarks {

void Figures::Add(const benchmark::BenchmarkReporter::Run& run) {
    if (run.run_type != benchmark::BenchmarkReporter::Run::RT_Iteration)
        return;
    Figure& figure = figures[run.benchmark_name()];
    if (run.error_occurred) {
        figure.error = run.error_message;
        return;
    }
    figure.cpuSeconds +=
        run.iterations > 0 ? run.cpu_accumulated_time / static_cast<double>(run.iterations) : 0;
    ++figure.runs;
    for (const auto& [counterName, counter] : run.counters)
        figure.counters[counterName] += counter.value;
}

bool Figures::AnyFailed() const {
    for (const auto& [name, figure] : figures) {
        if (figure.error)
            return true;
    }
    return false;
}

const Figures::Figure& Figures::Find(const std::string& name) const {
    const auto found = figures.find(name);
    if (found == figures.end())
        throw Unmeasured(name + " did not run", false);
    if (found->second.error)
        throw Unmeasured(name + " failed", true);
    if (found->second.runs == 0)
        throw Unmeasured(name + " gave no figure", true);
    return found->second;
}

double Figures::CpuSeconds(const std::string& name) const {
    const Figure& figure = Find(name);
    return figure.cpuSeconds / figure.runs;
}

double Figures::Counter(const std::string& name, const std::string& counter) const {
    const Figure& figure = Find(name);
    const auto found = figure.counters.find(counter);
    if (found == figure.counters.end())
        throw Unmeasured(name + " has no counter " + counter, true);
    return found->second / figure.runs;
}

void FigureCollector::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs)
        figures.Add(run);
    ConsoleReporter::ReportRuns(runs);
}

} // namespace Benchmarks
