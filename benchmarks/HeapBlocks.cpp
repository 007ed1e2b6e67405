/*
 * Defines the C allocation functions for the whole program and keeps one atomic count of live
 * blocks. The allocating functions pass their result through Counted, and free takes one off. The
 * work itself goes to glibc's __libc_ entry points, because calling malloc from here would
 * re-enter these definitions.
 */
#include "HeapBlocks.hpp"

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t size) noexcept;
void* __libc_calloc(std::size_t count, std::size_t size) noexcept;
void* __libc_realloc(void* block, std::size_t size) noexcept;
void* __libc_memalign(std::size_t alignment, std::size_t size) noexcept;
void __libc_free(void* block) noexcept;
}

namespace {

// Constant-initialized, so it is ready for allocations made before any constructor runs. Relaxed
// order suffices because the count guards no other data.
std::atomic<std::int64_t> liveBlocks{0};

void* Counted(void* block) {
    if (block != nullptr)
        liveBlocks.fetch_add(1, std::memory_order_relaxed);
    return block;
}

} // namespace

std::int64_t Benchmarks::LiveHeapBlocks() {
    return liveBlocks.load(std::memory_order_relaxed);
}

// The C library's declarations name these parameters in its own reserved words.
// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
extern "C" {

void* malloc(std::size_t size) noexcept {
    return Counted(__libc_malloc(size));
}

void* calloc(std::size_t count, std::size_t size) noexcept {
    return Counted(__libc_calloc(count, size));
}

void* realloc(void* block, std::size_t size) noexcept {
    if (block == nullptr)
        return Counted(__libc_realloc(nullptr, size));
    // A successful resize leaves one live block, moved or not, and a failed one with a nonzero
    // size leaves the old block live, so neither changes the count.
    void* moved = __libc_realloc(block, size);
    if (moved == nullptr && size == 0) // glibc frees the block
        liveBlocks.fetch_sub(1, std::memory_order_relaxed);
    return moved;
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
    return Counted(__libc_memalign(alignment, size));
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    return Counted(__libc_memalign(alignment, size));
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size) noexcept {
    // A power of two shares no bit with its predecessor: 16 & 15 is 0, while 24 & 23 is 16 and is
    // refused.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* block = Counted(__libc_memalign(alignment, size));
    if (block == nullptr)
        return ENOMEM;
    *result = block;
    return 0;
}

void free(void* block) noexcept {
    // Null was not counted when an allocation failed, so it must not be subtracted here.
    if (block != nullptr)
        liveBlocks.fetch_sub(1, std::memory_order_relaxed);
    __libc_free(block);
}

} // extern "C"
// NOLINTEND(readability-inconsistent-declaration-parameter-name)
