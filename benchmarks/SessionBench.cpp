// A long session as the command line plays it: the sample project, the module loaded, the palette shown, then
// a working day of steps over and over (a layer hidden and shown, a row selected and stored into, a project
// event, the checks after each), with every service call traced as `qmr-host run` traces it and the
// transcript kept to what the checks can still ask for. The steps are made as they are played, so that the
// script itself takes no room. What the session holds (GS::MemoryManager's live blocks and the bench host's
// own heap) is read halfway, after 50,000 steps, and at the end: a session in bounded memory holds no more at
// the end.
//   Session/100000
#include "Executable.hpp"
#include "HostHeap.hpp"
#include "Measured.hpp"

#include <Bench/ProjectFile.hpp>
#include <GSRoot/MemoryManager.hpp>
#include <Script/Parser.hpp>
#include <Script/Runner.hpp>

#include <array>
#include <memory>
#include <stdexcept>
#include <string>

namespace Benchmarks {

namespace {

constexpr std::array<const char*, 3> Opening = {
    "load",
    "event open-project",
    "menu \"Quillmere\"",
};

constexpr std::array<const char*, 10> Round = {
    "layer hide \"Möblierung\"",
    "select 2 in 31000",
    "click \"Speichern\" in 31000",
    "expect no-alert",
    "expect call HostModifyAttribute",
    "layer show \"Möblierung\"",
    "event save-project",
    "expect no-alert",
    "menu 32501",
    "expect call HostSetCurrentLayerCombination",
};

Int64 HeldBytes() {
    return GS::MemoryManager::GetStatistics().liveBytes + GetHostHeapStatistics().liveBytes;
}

// The steps, made one by one; what the session holds is read after `sampleAt` of them.
class WorkingDay : public Script::CommandSource {
public:
    WorkingDay(std::size_t steps, std::size_t sampleAt) : steps(steps), sampleAt(sampleAt) {}

    std::optional<Script::Command> Next(const std::string&) override {
        if (given == sampleAt)
            heldAtSample = HeldBytes();
        if (given == steps)
            return std::nullopt;
        const char* line =
            given < Opening.size() ? Opening[given] : Round[(given - Opening.size()) % Round.size()];
        ++given;
        return Script::ParseLine(line, given);
    }
    std::string Where(const Script::Command& command) const override {
        return "step " + std::to_string(command.line);
    }
    bool StopsAtFailure() const override { return true; }
    void Report(const std::string&) override {}

    Int64 HeldAtSample() const { return heldAtSample; }

private:
    std::size_t steps;
    std::size_t sampleAt;
    std::size_t given = 0;
    Int64 heldAtSample = 0;
};

class Session : public Measured {
public:
    Session(std::size_t steps, std::size_t sampleAt) : steps(steps), sampleAt(sampleAt) {}

    void Run() override {
        Bench::Host host(Bench::SampleProject());
        WorkingDay day(steps, sampleAt);
        Script::RunnerOptions options{NextToExecutable(AddOnFile), ".", nullptr};
        options.forgetCheckedLines = true;
        Script::RunResult result;
        {
            Script::Runner runner(host, options);
            result = runner.Run(day);
            heldAtEnd = HeldBytes();
        }
        if (!result.passed)
            throw std::runtime_error("the session failed: " + result.failure);
        heldAtSample = day.HeldAtSample();
        linesHeld = host.GetTranscript().Lines().size();
        linesAdded = host.GetTranscript().Size();
    }

    void Report(benchmark::State& state) override {
        state.counters["held_B_halfway"] = static_cast<double>(heldAtSample);
        state.counters["held_B_at_end"] = static_cast<double>(heldAtEnd);
        state.counters["lines_held"] = static_cast<double>(linesHeld);
        state.counters["lines_added"] = static_cast<double>(linesAdded);
    }

private:
    std::size_t steps;
    std::size_t sampleAt;
    Int64 heldAtSample = 0;
    Int64 heldAtEnd = 0;
    std::size_t linesHeld = 0;
    std::size_t linesAdded = 0;
};

} // namespace

void AddSessionBenchmarks(Registry& registry) {
    registry.Add(Registration{.name = "Session/100000",
                              .make = [] { return std::make_unique<Session>(100000, 50000); },
                              .itemsPerRun = 100000,
                              .between = false,
                              .countInstructions = false,
                              .iterations = 1,
                              .repetitions = 1,
                              .warmUp = false});
}

} // namespace Benchmarks
