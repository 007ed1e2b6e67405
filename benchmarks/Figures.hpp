// The figures of one run, kept while the console shows them, so that the targets can be judged at its end.
//
// With repetitions, a benchmark's time is that of its fastest repetition: interference from the rest of
// the machine (other processes, a neighbour on the same host) only ever slows a repetition down, so the
// fastest one is the closest to what the code itself costs. Its counters are the highest any repetition
// reported, so that a byte count that is not always 0 is never hidden. Instruction counts, when given, come
// from a callgrind run of the same benchmarks (InstructionCounts.hpp).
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
    // Aggregates are left out: they are computed from the same runs.
    void Add(const benchmark::BenchmarkReporter::Run& run);
    void SetInstructionCounts(std::map<std::string, double> counts) { instructions = std::move(counts); }

    bool IsEmpty() const { return figures.empty(); }
    bool AnyFailed() const;
    int Repetitions() const { return repetitions; }

    // CPU seconds per iteration of the benchmark `name` ("Store/100000x1"). Throws Unmeasured.
    double CpuSeconds(const std::string& name) const;
    // The counter's highest value over the repetitions. Throws Unmeasured.
    double Counter(const std::string& name, const std::string& counter) const;
    // Instructions per run, when counted.
    std::optional<double> Instructions(const std::string& name) const;

private:
    struct Figure {
        std::optional<double> cpuSeconds;       // the fastest repetition's
        std::map<std::string, double> counters; // the highest of each
        std::optional<std::string> error;
    };
    const Figure& Find(const std::string& name) const;

    std::map<std::string, Figure> figures;
    std::map<std::string, double> instructions;
    int repetitions = 1;
};

// The console's report, whose runs are also kept as figures. With repetitions the console shows only their
// statistics, one line each, not every repetition.
class FigureCollector : public benchmark::ConsoleReporter {
public:
    explicit FigureCollector(OutputOptions options) : ConsoleReporter(options) {}
    void ReportRuns(const std::vector<Run>& runs) override;
    Figures& Collected() { return figures; }

private:
    Figures figures;
};

} // namespace Benchmarks
