/*
 * Obtains heap blocks from Platform and keeps process-wide totals of them in relaxed atomics. The
 * throwing allocators wrap the NoThrow ones, which first check whether an armed failure is due,
 * then take a block and pass it through Counted. Free takes the block out of the live totals
 * before giving it back. Sizes come from the block itself through UsableSize, so callers of Free
 * need not know them.
 */
#include "Platform.hpp"

#include <GSRoot/MemoryManager.hpp>

#include <GSRoot/HostSide.hpp>

#include <atomic>

namespace GS {

namespace {

struct Counters {
    std::atomic<Int64> liveAllocations{0};
    std::atomic<Int64> liveBytes{0};
    std::atomic<Int64> peakBytes{0};
    std::atomic<UInt64> allocationCount{0};
    // Allocations left until the armed failure; 0 while disarmed.
    std::atomic<UInt64> failureCountdown{0};
};

// Process-wide, and usable from static initialisers of any module: constant-initialised, so no order of
// initialisation or destruction can catch it unready.
Counters& TheCounters() noexcept {
    static constinit Counters counters;
    return counters;
}

// Counts this allocation towards an armed failure; true when it is the one that must fail.
bool ConsumeArmedFailure() noexcept {
    UInt64 left = TheCounters().failureCountdown.load(std::memory_order_relaxed);
    while (left != 0) {
        // A failed exchange reloads left, so concurrent allocations each take a different count
        // and one alone sees 1. Armed with 3, two allocations pass, the third fails, and the
        // counter rests at 0, disarmed.
        if (TheCounters().failureCountdown.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
            return left == 1;
        }
    }
    return false;
}

void RaisePeak(Int64 live) noexcept {
    Int64 peak = TheCounters().peakBytes.load(std::memory_order_relaxed);
    // When another thread raises the peak first, the failed exchange reloads it, and the loop
    // stops once live is no longer higher.
    while (live > peak &&
           !TheCounters().peakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
}

void* Counted(void* block) noexcept {
    if (block == nullptr) {
        return nullptr;
    }
    // The usable size, not the requested one: Free can ask only for that, and must subtract what
    // was added here.
    const auto bytes = static_cast<Int64>(Platform::UsableSize(block));
    TheCounters().liveAllocations.fetch_add(1, std::memory_order_relaxed);
    TheCounters().allocationCount.fetch_add(1, std::memory_order_relaxed);
    // fetch_add returns the total before this block, hence the second addition.
    RaisePeak(TheCounters().liveBytes.fetch_add(bytes, std::memory_order_relaxed) + bytes);
    return block;
}

bool IsPowerOfTwo(std::size_t value) noexcept {
    return value != 0 && (value & (value - 1)) == 0;
}

} // namespace

const char* OutOfMemoryException::what() const noexcept {
    return "GS::MemoryManager: out of memory";
}

void* MemoryManager::Allocate(std::size_t bytes) {
    void* block = AllocateNoThrow(bytes);
    if (block == nullptr) {
        throw OutOfMemoryException();
    }
    return block;
}

void* MemoryManager::AllocateNoThrow(std::size_t bytes) noexcept {
    if (ConsumeArmedFailure()) {
        return nullptr;
    }
    // Platform requires a positive size, so a request for zero bytes still gets a block of its
    // own.
    return Counted(Platform::AllocateBlock(bytes == 0 ? 1 : bytes));
}

void* MemoryManager::AllocateAligned(std::size_t bytes, std::size_t alignment) {
    void* block = AllocateAlignedNoThrow(bytes, alignment);
    if (block == nullptr) {
        throw OutOfMemoryException();
    }
    return block;
}

void* MemoryManager::AllocateAlignedNoThrow(std::size_t bytes, std::size_t alignment) noexcept {
    // The alignment is tested first, so a rejected one does not use up a count of the armed
    // failure.
    if (!IsPowerOfTwo(alignment) || ConsumeArmedFailure()) {
        return nullptr;
    }
    if (alignment < sizeof(void*)) {
        alignment = sizeof(void*);
    }
    // The platform needs a multiple of the alignment: 20 bytes at 16 become (20 + 15) / 16 * 16 =
    // 32.
    const std::size_t rounded = bytes == 0 ? alignment : (bytes + alignment - 1) / alignment * alignment;
    if (rounded < bytes) {
        return nullptr; // the rounding overflowed
    }
    return Counted(Platform::AllocateAlignedBlock(rounded, alignment));
}

void MemoryManager::Free(void* block) noexcept {
    if (block == nullptr) {
        return;
    }
    // Must be read before FreeBlock, after which the block can no longer be asked.
    const auto bytes = static_cast<Int64>(Platform::UsableSize(block));
    TheCounters().liveAllocations.fetch_sub(1, std::memory_order_relaxed);
    TheCounters().liveBytes.fetch_sub(bytes, std::memory_order_relaxed);
    Platform::FreeBlock(block);
}

MemoryManager::Statistics MemoryManager::GetStatistics() noexcept {
    // Four separate loads: while other threads allocate, the figures may belong to slightly
    // different moments.
    return Statistics{TheCounters().liveAllocations.load(std::memory_order_relaxed),
                      TheCounters().liveBytes.load(std::memory_order_relaxed),
                      TheCounters().peakBytes.load(std::memory_order_relaxed),
                      TheCounters().allocationCount.load(std::memory_order_relaxed)};
}

void MemoryManager::ResetPeak() noexcept {
    TheCounters().peakBytes.store(TheCounters().liveBytes.load(std::memory_order_relaxed),
                                  std::memory_order_relaxed);
}

void FailNthAllocation(UInt64 n) noexcept {
    // 1 fails the next allocation, 0 disarms; a new call replaces a countdown still running.
    TheCounters().failureCountdown.store(n, std::memory_order_relaxed);
}

bool IsAllocationFailureArmed() noexcept {
    return TheCounters().failureCountdown.load(std::memory_order_relaxed) != 0;
}

} // namespace GS
