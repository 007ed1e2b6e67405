// The benchmarks' main.
//
//   valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no
//            --toggle-collect='CreateLayerCombination(GS::UniString)'
//            --toggle-collect='LayerManagerPalette::RefreshList()' --callgrind-out-file=FOLDER/callgrind.out
//       benchmarks --qmr_count_instructions[=REGEX]
//       counts the instructions of each benchmark that a target needs (those whose name REGEX matches), one
//       dump a benchmark in FOLDER.
//   benchmarks [Google Benchmark's options] [--qmr_instructions=FOLDER]
//       times every benchmark, then prints the table of targets, judged by the counts in FOLDER (without it
//       the targets are "not measured"). The exit code is 1 when a benchmark failed or a target was missed.
//
// It fixes the C allocator's thresholds before anything runs: by default glibc hands large blocks back to
// the kernel on release and adapts its thresholds to what ran before, so a container's figures would depend
// on the order of the benchmarks and be dominated by page faults. A long-running host keeps a warm heap; so
// do these measurements, the same for every contender.
#include "Figures.hpp"
#include "InstructionCounts.hpp"
#include "Machine.hpp"
#include "Measured.hpp"
#include "Targets.hpp"

#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>
#include <malloc.h>
#include <optional>
#include <regex>
#include <string>
#include <unistd.h>

namespace {

constexpr int CountedRuns = 2;

struct OwnOptions {
    std::optional<std::string> countInstructions; // the filter; "" for all
    std::optional<std::string> instructionsFolder;
};

// Takes our options out of argv, leaving Google Benchmark's.
OwnOptions TakeOwnOptions(int& argc, char** argv) {
    OwnOptions options;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--qmr_count_instructions")
            options.countInstructions = "";
        else if (argument.rfind("--qmr_count_instructions=", 0) == 0)
            options.countInstructions = argument.substr(std::strlen("--qmr_count_instructions="));
        else if (argument.rfind("--qmr_instructions=", 0) == 0)
            options.instructionsFolder = argument.substr(std::strlen("--qmr_instructions="));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return options;
}

Benchmarks::Registry AllBenchmarks() {
    Benchmarks::Registry registry;
    Benchmarks::AddStoreBenchmarks(registry);
    Benchmarks::AddCreateBenchmarks(registry);
    Benchmarks::AddRefreshBenchmarks(registry);
    Benchmarks::AddProjectFileBenchmarks(registry);
    Benchmarks::AddSessionBenchmarks(registry);
    return registry;
}

int CountInstructions(const Benchmarks::Registry& registry, const std::string& filter) {
    try {
        return registry.CountInstructions(CountedRuns, std::regex(filter.empty() ? ".*" : filter), std::cout)
                   ? 0
                   : 1;
    } catch (const std::regex_error& error) {
        std::cerr << "benchmarks: --qmr_count_instructions=" << filter
                  << " is no regular expression: " << error.what() << "\n";
        return 2;
    }
}

int TimeAndJudge(const Benchmarks::Registry& registry, const OwnOptions& options, int argc, char** argv) {
    const double loadAtStart = Benchmarks::LoadAverage();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    registry.RegisterTimed();
    Benchmarks::FigureCollector console(isatty(STDOUT_FILENO) != 0 ? benchmark::ConsoleReporter::OO_Color
                                                                   : benchmark::ConsoleReporter::OO_None);
    benchmark::RunSpecifiedBenchmarks(&console);
    benchmark::Shutdown();

    Benchmarks::Figures& figures = console.Collected();
    if (figures.IsEmpty())
        return 0;
    if (options.instructionsFolder) {
        try {
            figures.SetInstructionCounts(Benchmarks::ReadInstructionCounts(*options.instructionsFolder));
        } catch (const std::exception& error) {
            std::cerr << "benchmarks: " << error.what() << "\n";
            return 2;
        }
    }
    const Benchmarks::TargetSummary summary = Benchmarks::ReportTargets(
        Benchmarks::AllTargets(), figures, Benchmarks::DescribeMachine(loadAtStart), std::cout);
    return figures.AnyFailed() || summary.missed > 0 || summary.failed > 0 ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    constexpr int keepBytes = 256 << 20;
    mallopt(M_MMAP_THRESHOLD, keepBytes);
    mallopt(M_TRIM_THRESHOLD, keepBytes);
    const OwnOptions options = TakeOwnOptions(argc, argv);
    const Benchmarks::Registry registry = AllBenchmarks();
    if (options.countInstructions)
        return CountInstructions(registry, *options.countInstructions);
    return TimeAndJudge(registry, options, argc, argv);
}
