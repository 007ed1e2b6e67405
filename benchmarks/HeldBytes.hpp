// What one piece of work holds through GS::MemoryManager. Only the host's allocator is counted: blocks from
// the C++ default allocator (the bench's own vectors and strings) are not, which is how a measurement can
// tell the add-on's memory from the bench's.
#pragma once

#include <ACAPI/ACAPI.hpp>
#include <GSRoot/MemoryManager.hpp>

namespace Benchmarks {

// What a store must hold at least for each layer: its attribute index and its state.
inline constexpr Int64 PayloadBytesPerLayer = sizeof(API_AttributeIndex) + sizeof(API_LayerStat);

struct HeldBytes {
    Int64 peak = 0; // the high point during the work above what was live before it
    Int64 kept = 0; // what was still live after it, beyond what was live before
};

template <class Work>
HeldBytes MeasureHeldBytes(Work work) {
    GS::MemoryManager::ResetPeak();
    const GS::MemoryManager::Statistics before = GS::MemoryManager::GetStatistics();
    work();
    const GS::MemoryManager::Statistics after = GS::MemoryManager::GetStatistics();
    return HeldBytes{after.peakBytes - before.liveBytes, after.liveBytes - before.liveBytes};
}

} // namespace Benchmarks
