// Google Benchmark does not catch exceptions: one from a benchmark would end the whole run. A benchmark
// whose setup or check fails instead reports the reason as its error and gives no figure.
#pragma once

#include <benchmark/benchmark.h>

#include <exception>

namespace Benchmarks {

template <class Body>
void Guarded(benchmark::State& state, Body body) {
    try {
        body();
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

} // namespace Benchmarks
