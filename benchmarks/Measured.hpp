// A piece of work that the benchmarks measure twice over: its CPU time with Google Benchmark, and its
// instructions under valgrind's callgrind, which counts the same whatever else the machine is doing. One
// registration serves both, so that the two figures always describe the same work.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace Benchmarks {

// Set up once by its factory (which throws std::runtime_error when the setup fails), then run again and
// again.
class Measured {
public:
    virtual ~Measured() = default;
    // One iteration of the work measured.
    virtual void Run() = 0;
    // Between two runs, outside the measurement: undoes what a run did that the next one must not meet (the
    // combination a create made, say). Throws std::runtime_error when the run did not do its work.
    virtual void Between() {}
    // After the last run. Throws std::runtime_error when the work did not do what it is measured for.
    virtual void Check() {}
    // Figures beside the time (bytes held, say), as counters of the benchmark; after Check.
    virtual void Report(benchmark::State& /*state*/) {}
};

struct Registration {
    std::string name; // "Store/1000x1"
    std::function<std::unique_ptr<Measured>()> make;
    double itemsPerRun = 0; // layers or combinations a run handles: items per second when above 0
    bool between = false;   // whether Between has work to do
    bool countInstructions = false;
    int iterations = 0;  // fixed iterations a repetition (for large setups); 0: Google Benchmark's choice
    int repetitions = 0; // fixed repetitions (for long runs); 0: as the command line says
    bool warmUp = true;  // one run before the timed ones; false for work that sets itself up in each run
    // The module's function whose calls callgrind counts (AddOnCreate or AddOnRefresh), for work of the
    // module that the host cannot reach by a call of its own (a create inside its dialog); null: the whole
    // run.
    const char* countedFunction = nullptr;
};

// The functions of the add-on whose calls are counted alone, as callgrind names them: the bench workflow
// gives each to callgrind as --toggle-collect (benchmarks/CMakeLists.txt), which counts the instructions
// from each entry into the function to its return, its callees and the host's services included.
inline constexpr const char* AddOnCreate = "CreateLayerCombination(GS::UniString)";
inline constexpr const char* AddOnRefresh = "LayerManagerPalette::RefreshList()";

class Registry {
public:
    void Add(Registration registration);
    // Registers each with Google Benchmark, its time in microseconds and "min" among its statistics.
    void RegisterTimed() const;
    // Runs each one marked for counting: set up, one run to warm up, then `runs` runs counted by callgrind
    // (the whole of each run, or the calls of its counted function), dumped under the label
    // "qmr:<runs>:<name>" (read back by InstructionCounts). Meant to run under valgrind --tool=callgrind
    // --instr-atstart=no --collect-atstart=no --toggle-collect=... (AddOnCreate and AddOnRefresh). Only names
    // that `filter` matches are counted. Returns false when one failed.
    bool CountInstructions(int runs, const std::regex& filter, std::ostream& progress) const;

private:
    std::vector<Registration> registrations;
};

// Each file of benchmarks adds its own.
void AddStoreBenchmarks(Registry& registry);
void AddCreateBenchmarks(Registry& registry);
void AddRefreshBenchmarks(Registry& registry);
void AddProjectFileBenchmarks(Registry& registry);
void AddSessionBenchmarks(Registry& registry);

} // namespace Benchmarks
