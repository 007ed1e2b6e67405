// What one piece of work holds: through GS::MemoryManager (every block of the add-on, and the host's base
// types), and apart from it on the bench host's own heap (HostHeap.hpp).
#pragma once

#include "HostHeap.hpp"

#include <ACAPI/ACAPI.hpp>
#include <GSRoot/MemoryManager.hpp>

namespace Benchmarks {

// What a store must hold at least for each layer: its attribute index and its state.
inline constexpr Int64 PayloadBytesPerLayer = sizeof(API_AttributeIndex) + sizeof(API_LayerStat);

struct HeldBytes {
    Int64 peak = 0;     // GS::MemoryManager: the high point during the work above what was live before
    Int64 kept = 0;     // what was still live after it, beyond what was live before
    Int64 hostPeak = 0; // the same two on the bench host's own heap
    Int64 hostKept = 0;
    UInt64 hostAllocations = 0; // blocks the bench host allocated during the work
};

template <class Work>
HeldBytes MeasureHeldBytes(Work work) {
    GS::MemoryManager::ResetPeak();
    ResetHostHeapPeak();
    const GS::MemoryManager::Statistics before = GS::MemoryManager::GetStatistics();
    const HostHeapStatistics hostBefore = GetHostHeapStatistics();
    work();
    const GS::MemoryManager::Statistics after = GS::MemoryManager::GetStatistics();
    const HostHeapStatistics hostAfter = GetHostHeapStatistics();
    return HeldBytes{after.peakBytes - before.liveBytes, after.liveBytes - before.liveBytes,
                     hostAfter.peakBytes - hostBefore.liveBytes, hostAfter.liveBytes - hostBefore.liveBytes,
                     hostAfter.allocations - hostBefore.allocations};
}

} // namespace Benchmarks
