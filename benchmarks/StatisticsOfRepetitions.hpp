// Every benchmark's statistics over its repetitions include "min", the fastest repetition: the figure the
// targets are judged by (Figures.hpp). Apply it to each benchmark: BENCHMARK(...)->Apply(ReportFastest).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace Benchmarks {

inline double Fastest(const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

inline void ReportFastest(benchmark::internal::Benchmark* benchmark) {
    benchmark->ComputeStatistics("min", &Fastest);
}

// The project sizes of the store and create figures, which the targets compare with each other.
inline void ForEachLayerCount(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
    ReportFastest(benchmark);
}

} // namespace Benchmarks
