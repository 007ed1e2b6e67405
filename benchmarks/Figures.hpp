// The figures of one run, kept while the console shows them, so that the targets can be judged at its end.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Benchmarks {

// Thrown when a figure asked for was not measured: the benchmark was filtered out, or it failed.
class Unmeasured : public std::runtime_error {
public:
    Unmeasured(const std::string& why, bool failed) : std::runtime_error(why), failed(failed) {}
    bool Failed() const { return failed; }

private:
    bool failed;
};

class Figures {
public:
    // Repetitions of one benchmark are averaged; aggregates are left out (they repeat what the runs say).
    void Add(const benchmark::BenchmarkReporter::Run& run);

    bool IsEmpty() const { return figures.empty(); }
    bool AnyFailed() const;

    // CPU seconds per iteration of the benchmark `name` ("StoreLayerStates/100000"). Throws Unmeasured.
    double CpuSeconds(const std::string& name) const;
    // The counter's value (the mean over repetitions). Throws Unmeasured.
    double Counter(const std::string& name, const std::string& counter) const;

private:
    struct Figure {
        double cpuSeconds = 0; // summed over the repetitions
        int runs = 0;
        std::map<std::string, double> counters; // summed over the repetitions
        std::optional<std::string> error;
    };
    const Figure& Find(const std::string& name) const;

    std::map<std::string, Figure> figures;
};

// The console's report, whose runs are also kept as figures.
class FigureCollector : public benchmark::ConsoleReporter {
public:
    explicit FigureCollector(OutputOptions options) : ConsoleReporter(options) {}
    void ReportRuns(const std::vector<Run>& runs) override;
    const Figures& Collected() const { return figures; }

private:
    Figures figures;
};

} // namespace Benchmarks
