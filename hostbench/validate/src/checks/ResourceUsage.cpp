/*
 * Measures what the process holds and decides from several samples whether it grows with the
 * number of cycles. SampleDue spreads up to four samples over a run, and Growth names a resource
 * only if it rose in every interval between them, so a single jump, such as a cache filled once,
 * is not reported.
 */
#include "ResourceUsage.hpp"

#include <GSRoot/MemoryManager.hpp>

#include <Bench/ProcessResources.hpp>

#include <algorithm>

namespace Validate {

ResourceUsage ResourceUsage::Measure() {
    ResourceUsage usage;
    usage.heapBlocks = GS::MemoryManager::GetStatistics().liveAllocations;
    const Bench::ProcessResources resources = Bench::ProcessResources::Measure();
    usage.heapBytes = resources.heapBytes;
    usage.openFiles = resources.openFiles;
    usage.mappedRegions = resources.mappedRegions;
    usage.threads = resources.threads;
    return usage;
}

// At least one segment, even for 0 cycles, which keeps the division in SampleDue defined.
int SegmentCount(int cycles) {
    return std::clamp(cycles, 1, 4);
}

bool SampleDue(int cycle, int cycles) {
    const int segments = SegmentCount(cycles);
    // The division rounds down: 10 cycles are sampled after 2, 5, 7 and 10, and 3 cycles after
    // each. The last cycle is always among them.
    for (int segment = 1; segment <= segments; ++segment)
        if (cycle == cycles * segment / segments)
            return true;
    return false;
}

std::optional<std::string> Growth(const UsageSamples& usage) {
    const std::int64_t smallestChunk = 16;
    // Over a few cycles the C allocator's bytes move by as much as a small leak would add.
    const int cyclesForBytes = 100;
    // Needs at least one sample, with cyclesBefore holding an entry for each.
    const bool judgeBytes = usage.cyclesBefore.back() >= cyclesForBytes;
    const struct {
        const char* name;
        std::int64_t ResourceUsage::*value;
        std::int64_t perCycle;
    } measures[] = {{"heap blocks", &ResourceUsage::heapBlocks, 0},
                    {"heap bytes", &ResourceUsage::heapBytes, smallestChunk},
                    {"open files", &ResourceUsage::openFiles, 0},
                    {"mapped regions", &ResourceUsage::mappedRegions, 0},
                    {"threads", &ResourceUsage::threads, 0}};
    std::string grown;
    for (const auto& measure : measures) {
        if (measure.value == &ResourceUsage::heapBytes && !judgeBytes)
            continue;
        if (measure.value == &ResourceUsage::mappedRegions && !MappedRegionsJudged)
            continue;
        // A lone sample has nothing to be compared with and never counts as growth.
        bool always = usage.samples.size() > 1;
        std::string values = std::to_string(usage.samples.front().*measure.value);
        for (std::size_t i = 1; i < usage.samples.size(); ++i) {
            const std::int64_t cycles = usage.cyclesBefore[i] - usage.cyclesBefore[i - 1];
            const std::int64_t growth = usage.samples[i].*measure.value - usage.samples[i - 1].*measure.value;
            // Over 25 cycles the bytes must rise by 16 × 25 = 400 to count; for the other
            // resources a rise of 1 is enough.
            always = always && growth >= std::max<std::int64_t>(1, measure.perCycle * cycles);
            values += " → " + std::to_string(usage.samples[i].*measure.value);
        }
        if (always)
            grown += (grown.empty() ? "" : ", ") + std::string(measure.name) + " " + values;
    }
    if (grown.empty())
        return std::nullopt;
    return grown;
}

} // namespace Validate
