#include "Measured.hpp"

#include <valgrind/callgrind.h>

#include <algorithm>
#include <exception>
#include <string>

namespace Benchmarks {

namespace {

double Fastest(const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

// Google Benchmark does not catch exceptions: one from a benchmark would end the whole run. A benchmark
// whose setup or check fails instead reports the reason as its error and gives no figure.
void RunTimed(const Registration& registration, benchmark::State& state) {
    try {
        const std::unique_ptr<Measured> measured = registration.make();
        // As for counting: one run to warm up, so that no repetition times the first touch of the blocks its
        // setup left to the heap, and the contenders meet a heap in the same state.
        if (registration.warmUp) {
            measured->Run();
            measured->Between();
        }
        for (auto _ : state) {
            measured->Run();
            if (registration.between) {
                state.PauseTiming();
                measured->Between();
                state.ResumeTiming();
            }
        }
        measured->Check();
        measured->Report(state);
        if (registration.itemsPerRun > 0)
            state.SetItemsProcessed(
                static_cast<int64_t>(static_cast<double>(state.iterations()) * registration.itemsPerRun));
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

void RunCounted(const Registration& registration, int runs) {
    const std::unique_ptr<Measured> measured = registration.make();
    measured->Run();
    measured->Between();
    // A counted function toggles the collection itself, at its entry and its return.
    const bool wholeRun = registration.countedFunction == nullptr;
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_ZERO_STATS;
    for (int run = 0; run < runs; ++run) {
        if (wholeRun)
            CALLGRIND_TOGGLE_COLLECT;
        measured->Run();
        if (wholeRun)
            CALLGRIND_TOGGLE_COLLECT;
        measured->Between();
    }
    const std::string label = "qmr:" + std::to_string(runs) + ":" + registration.name;
    CALLGRIND_DUMP_STATS_AT(label.c_str());
    CALLGRIND_STOP_INSTRUMENTATION;
    measured->Check();
}

} // namespace

void Registry::Add(Registration registration) {
    registrations.push_back(std::move(registration));
}

void Registry::RegisterTimed() const {
    for (const Registration& registration : registrations) {
        benchmark::internal::Benchmark* timed =
            benchmark::RegisterBenchmark(registration.name.c_str(), [registration](benchmark::State& state) {
                RunTimed(registration, state);
            });
        timed->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", &Fastest);
        if (registration.iterations > 0)
            timed->Iterations(registration.iterations);
        if (registration.repetitions > 0)
            timed->Repetitions(registration.repetitions);
    }
}

bool Registry::CountInstructions(int runs, const std::regex& filter, std::ostream& progress) const {
    bool allCounted = true;
    for (const Registration& registration : registrations) {
        if (!registration.countInstructions || !std::regex_search(registration.name, filter))
            continue;
        progress << "counting " << registration.name << std::endl;
        try {
            RunCounted(registration, runs);
        } catch (const std::exception& error) {
            progress << registration.name << " failed: " << error.what() << std::endl;
            allCounted = false;
        }
    }
    return allCounted;
}

} // namespace Benchmarks
