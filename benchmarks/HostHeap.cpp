/*
 * Replaces the global new and delete operators so that C++ allocations made through them are
 * measured in bytes. The operators funnel into AllocateCounted and ReleaseCounted, which take
 * memory from malloc and update three shared atomics. A caller resets the peak, reads the
 * statistics, does its work and reads them again. Direct malloc calls do not enter these figures.
 */
#include "HostHeap.hpp"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace Benchmarks {

namespace {

std::atomic<Int64> liveBytes{0};
std::atomic<Int64> peakBytes{0};
std::atomic<UInt64> allocations{0};

void Counted(void* block) noexcept {
    // Counts the usable size, which can exceed the request. ReleaseCounted asks the same question
    // of the same block, so both sides cancel out.
    const auto bytes = static_cast<Int64>(malloc_usable_size(block));
    const Int64 live = liveBytes.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    Int64 peak = peakBytes.load(std::memory_order_relaxed);
    // A failed exchange reloads peak. With live 150 and peak 100, if another thread stores 180
    // first, the retry sees 180 and stops without lowering it.
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
    allocations.fetch_add(1, std::memory_order_relaxed);
}

void* AllocateCounted(std::size_t bytes) noexcept {
    // malloc(0) may return null, which operator new would take for exhausted memory.
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (block != nullptr)
        Counted(block);
    return block;
}

void ReleaseCounted(void* block) noexcept {
    if (block == nullptr)
        return;
    // The size must be read before the block is freed.
    liveBytes.fetch_sub(static_cast<Int64>(malloc_usable_size(block)), std::memory_order_relaxed);
    std::free(block);
}

} // namespace

HostHeapStatistics GetHostHeapStatistics() noexcept {
    return HostHeapStatistics{liveBytes.load(std::memory_order_relaxed),
                              peakBytes.load(std::memory_order_relaxed),
                              allocations.load(std::memory_order_relaxed)};
}

void ResetHostHeapPeak() noexcept {
    // Restarts from the live bytes rather than 0, so a peak is never below what was already held.
    peakBytes.store(liveBytes.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

} // namespace Benchmarks

void* operator new(std::size_t bytes) {
    void* block = Benchmarks::AllocateCounted(bytes);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void* operator new[](std::size_t bytes) {
    return operator new(bytes);
}

void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
    return Benchmarks::AllocateCounted(bytes);
}

void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
    return Benchmarks::AllocateCounted(bytes);
}

void operator delete(void* block) noexcept {
    Benchmarks::ReleaseCounted(block);
}

void operator delete[](void* block) noexcept {
    Benchmarks::ReleaseCounted(block);
}

// The size passed in is ignored, because the count was made with the usable size.
void operator delete(void* block, std::size_t) noexcept {
    Benchmarks::ReleaseCounted(block);
}

void operator delete[](void* block, std::size_t) noexcept {
    Benchmarks::ReleaseCounted(block);
}
