// What a process holds that an unloaded module must have given back: heap blocks, open files, mapped regions
// and threads.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Validate {

// Under AddressSanitizer the runtime maps regions of its own as a module is loaded again and again (clang's
// more than g++'s), so the process's mapped regions would measure the runtime rather than the module: a
// sanitized build of the validator leaves them out of the growth it judges.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool MappedRegionsJudged = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool MappedRegionsJudged = false;
#else
inline constexpr bool MappedRegionsJudged = true;
#endif
#else
inline constexpr bool MappedRegionsJudged = true;
#endif

struct ResourceUsage {
    std::int64_t heapBlocks = 0; // blocks from the host's allocator not yet released
    std::int64_t heapBytes = 0;  // bytes of the C allocator in use (0 where it cannot tell)
    std::int64_t openFiles = 0;
    std::int64_t mappedRegions = 0;
    std::int64_t threads = 0;

    static ResourceUsage Measure();
};

// Samples taken while a run of load cycles goes on: the first after the warm-up, then one at the end of each
// segment of cycles.
struct UsageSamples {
    std::vector<ResourceUsage> samples;
    std::vector<int> cyclesBefore; // the cycles that had run when each sample was taken
};

// How many segments a run of `cycles` is measured in, and whether a sample is due after cycle `cycle` (from
// 1).
int SegmentCount(int cycles);
bool SampleDue(int cycle, int cycles);

// What grew in every segment, with the samples: "heap blocks 12 → 22 → 32 → 42 → 52". Nothing when nothing
// did: what grows once and then stays (a cache made on first use) is no leak. The C allocator's bytes in use
// count only over 100 cycles or more, and only when they grow by at least a chunk a cycle: fragmentation
// moves them a little. Mapped regions count only where MappedRegionsJudged.
std::optional<std::string> Growth(const UsageSamples& usage);

// What repeating an action came to: the first failure of one repetition, or what grew throughout.
struct Repetition {
    std::optional<std::string> failure;
    int failedAt = 0; // the repetition that failed, from 1
    std::optional<std::string> grown;
    ResourceUsage last; // the last sample
};

// Runs `once(n)` (n from 1) `warmUp` times and then `times` times more, measuring after the warm-up and at
// the end of each segment; `once` returns what went wrong, if anything, and the repeating stops there.
Repetition Repeat(int warmUp, int times, const std::function<std::optional<std::string>(int n)>& once);

// "20 heap blocks, 5 open files, 343 mapped regions, 1 threads", with mapped regions said to be not judged
// where they are not.
std::string UsageWords(const ResourceUsage& usage);

} // namespace Validate
