// The benchmarks' main. It fixes the C allocator's thresholds before anything runs: by default glibc hands
// large blocks back to the kernel on release and adapts its thresholds to what ran before, so a container's
// figures would depend on the order of the benchmarks and be dominated by page faults. A long-running host
// keeps a warm heap; so do these measurements, the same for every contender.
//
// After the run it judges the performance targets from the run's figures. The exit code is 1 when a
// benchmark failed or a target was missed.
#include "Figures.hpp"
#include "Targets.hpp"

#include <benchmark/benchmark.h>

#include <iostream>
#include <malloc.h>
#include <unistd.h>

int main(int argc, char** argv) {
    constexpr int keepBytes = 256 << 20;
    mallopt(M_MMAP_THRESHOLD, keepBytes);
    mallopt(M_TRIM_THRESHOLD, keepBytes);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    Benchmarks::FigureCollector console(isatty(STDOUT_FILENO) != 0 ? benchmark::ConsoleReporter::OO_Color
                                                                   : benchmark::ConsoleReporter::OO_None);
    benchmark::RunSpecifiedBenchmarks(&console);
    benchmark::Shutdown();

    const Benchmarks::Figures& figures = console.Collected();
    if (figures.IsEmpty()) {
        return 0;
    }
    const Benchmarks::TargetSummary summary =
        Benchmarks::ReportTargets(Benchmarks::StoreTargets(), figures, std::cout);
    return figures.AnyFailed() || summary.missed > 0 || summary.failed > 0 ? 1 : 0;
}
