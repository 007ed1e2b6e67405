// What the process holds of the system's resources, counted the system's way, to see whether loading and
// unloading a module again and again leaves something behind each time.
//
// Threads: any; the counts are of the whole process.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Bench {

struct ProcessResources {
    std::int64_t heapBytes = 0;     // bytes of the C allocator in use (0 where it cannot tell)
    std::int64_t openFiles = 0;     // open file descriptors (POSIX), open handles (Windows)
    std::int64_t mappedRegions = 0; // mapped regions (POSIX), loaded modules (Windows)
    std::int64_t threads = 0;

    static ProcessResources Measure();
};

// The processors this process may run on (taskset, or a Windows affinity mask, narrows them); at least 1.
std::size_t AvailableProcessors();

} // namespace Bench
