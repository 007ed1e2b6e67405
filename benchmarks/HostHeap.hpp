// The bench host's own heap: the benchmarks executable replaces the global operator new and delete with ones
// that count, so that what the bench host allocates during a store (its vectors, its strings) can be shown
// apart from the add-on's blocks, which come from GS::MemoryManager. The add-on's module keeps its own
// operators (on GS::MemoryManager) and never reaches these.
#pragma once

#include <GSRoot/Definitions.hpp>

namespace Benchmarks {

struct HostHeapStatistics {
    Int64 liveBytes = 0;    // usable bytes of the blocks allocated and not yet released
    Int64 peakBytes = 0;    // the highest liveBytes since the last ResetHostHeapPeak
    UInt64 allocations = 0; // allocations since the start
};

HostHeapStatistics GetHostHeapStatistics() noexcept;
void ResetHostHeapPeak() noexcept;

} // namespace Benchmarks
