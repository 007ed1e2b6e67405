// The host's allocator. Every block that the host and its add-ons exchange comes from here.
//
// Releasing: a block from these functions is released with Free, and Free releases nothing else. Blocks may
// be allocated on one side of a module boundary and released on the other, since every module reaches the
// same MemoryManager. Whether free() could release a block is the platform's business and no caller may
// rely on it: on Windows a block of an alignment above 16 is not the C run-time's (GSRoot/src/Platform*.cpp).
// The byte counters take a block's usable size on allocation and on release alike, so they balance.
//
// Threads: every member may be called from any thread at any time; the counters are atomic.
//
// The host arms allocation failures through <GSRoot/HostSide.hpp>, which a module's build does not see.
#pragma once

#include <GSRoot/Definitions.hpp>

#include <cstddef>
#include <new>

namespace GS {

// Thrown by the throwing allocation functions when no memory is left or an armed failure is hit.
class OutOfMemoryException : public std::bad_alloc {
public:
    const char* what() const noexcept override;
};

class MemoryManager {
public:
    MemoryManager() = delete;

    // A block of at least `bytes` bytes (0 is treated as 1), aligned for any fundamental type. Never null.
    // Throws OutOfMemoryException when the system has no memory or an armed failure is hit. The caller owns
    // the block and releases it with Free.
    static void* Allocate(std::size_t bytes);

    // As Allocate, but returns null instead of throwing.
    static void* AllocateNoThrow(std::size_t bytes) noexcept;

    // A block of at least `bytes` bytes aligned to `alignment`, which must be a power of two (the size is
    // rounded up to a multiple of it). Throws OutOfMemoryException on failure and for an alignment that is
    // not a power of two. Release with Free.
    static void* AllocateAligned(std::size_t bytes, std::size_t alignment);

    // As AllocateAligned, but returns null instead of throwing.
    static void* AllocateAlignedNoThrow(std::size_t bytes, std::size_t alignment) noexcept;

    // Releases a block from any of the functions above. Null is ignored.
    static void Free(void* block) noexcept;

    struct Statistics {
        Int64 liveAllocations;  // blocks allocated and not yet released
        Int64 liveBytes;        // their usable bytes
        Int64 peakBytes;        // the highest liveBytes since start or the last ResetPeak
        UInt64 allocationCount; // successful allocations since start
    };

    // A snapshot of the counters. Under concurrent use the fields are read one after another, not as one.
    static Statistics GetStatistics() noexcept;

    // Sets peakBytes to liveBytes now, so that a measurement can start from here.
    static void ResetPeak() noexcept;
};

} // namespace GS
