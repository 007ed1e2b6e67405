// The benchmarks' main. It fixes the C allocator's thresholds before anything runs: by default glibc hands
// large blocks back to the kernel on release and adapts its thresholds to what ran before, so a container's
// figures would depend on the order of the benchmarks and be dominated by page faults. A long-running host
// keeps a warm heap; so do these measurements, the same for every contender.
#include <benchmark/benchmark.h>

#include <malloc.h>

int main(int argc, char** argv) {
    constexpr int keepBytes = 256 << 20;
    mallopt(M_MMAP_THRESHOLD, keepBytes);
    mallopt(M_TRIM_THRESHOLD, keepBytes);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
