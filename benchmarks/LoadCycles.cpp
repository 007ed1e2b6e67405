// load-cycles: the host loads the module, shows its palette, stores from its modal dialog, releases and
// unloads it, over and over, and prints the memory the process holds after cycle 10 and after the last one
// (1000 unless given): live heap blocks, the bytes malloc has handed out, the resident size, and the blocks
// of the host's GS::MemoryManager. Exit code 1 when the heap grew between the two.
//
// The bench's transcript keeps every line on purpose (about 45 a cycle); it is emptied after each cycle, so
// that what is measured is the module, the platform and the host, not the record of what they did.
//
// Build it in a release build (cmake --build --preset release --target load-cycles); it counts heap blocks
// with its own malloc, so it is not built under the sanitizers.
#include "Executable.hpp"
#include "HeapBlocks.hpp"

#include <Bench/Bench.hpp>
#include <DG/Driver.hpp>
#include <GSRoot/MemoryManager.hpp>

#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

using DG::Driver::WindowRef;

constexpr Int16 PaletteMenu = 32500;
constexpr Int16 DialogMenu = 32502;

struct MemoryFigures {
    std::int64_t heapBlocks;
    std::size_t heapBytes;
    long residentKiB;
    Int64 memoryManagerBlocks;
};

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long totalPages = 0;
    long residentPages = 0;
    statm >> totalPages >> residentPages;
    return residentPages * 4;
}

MemoryFigures Measure() {
    return {Benchmarks::LiveHeapBlocks(), mallinfo2().uordblks, ResidentKiB(),
            GS::MemoryManager::GetStatistics().liveAllocations};
}

void Print(int cycle, const MemoryFigures& figures) {
    std::printf("after cycle %5d: %7lld heap blocks, %8zu bytes in use, %6ld KiB resident, %3lld blocks of "
                "GS::MemoryManager\n",
                cycle, static_cast<long long>(figures.heapBlocks), figures.heapBytes, figures.residentKiB,
                static_cast<long long>(figures.memoryManagerBlocks));
}

// Selects the first combination in the modal dialog and presses "Speichern".
bool StoreStep(int& step) {
    if (step == 0)
        WindowRef::Front().List().Select(1);
    else if (step == 1)
        WindowRef::Front().ItemByText("Speichern").Click();
    else
        return false;
    ++step;
    return true;
}

void RunCycle(Bench::Host& host, const std::filesystem::path& module) {
    host.Load(module);
    host.SendEvent(Bench::ProjectEvent_Open);
    host.RunMenu(PaletteMenu);
    int step = 0;
    const DG::Driver::StepSource previous = DG::Driver::SetStepSource([&step] { return StoreStep(step); });
    host.RunMenu(DialogMenu);
    DG::Driver::SetStepSource(previous);
    host.Release();
    host.Unload();
    if (const auto reason = host.FailureReason())
        throw std::runtime_error("the run failed: " + *reason);
    if (step != 2)
        throw std::runtime_error("the modal dialog did not take both steps of the store");
    host.GetTranscript().Clear();
}

} // namespace

int main(int argc, char** argv) {
    try {
        const int cycles = argc > 1 ? std::stoi(argv[1]) : 1000;
        const std::filesystem::path module = Benchmarks::NextToExecutable(Benchmarks::AddOnFile);
        Bench::Host host(Bench::SampleProject());
        std::printf("%d load/release/unload cycles of %s, each showing the palette and storing from the "
                    "dialog\n",
                    cycles, module.filename().c_str());
        MemoryFigures early{};
        for (int cycle = 1; cycle <= cycles; ++cycle) {
            RunCycle(host, module);
            if (cycle == 10)
                Print(cycle, early = Measure());
        }
        const MemoryFigures last = Measure();
        Print(cycles, last);
        const bool flat = cycles < 10 || last.heapBlocks <= early.heapBlocks;
        std::printf("%s\n", flat ? "flat" : "the heap grew");
        return flat ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "load-cycles: %s\n", error.what());
        return 2;
    }
}
