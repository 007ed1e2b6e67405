// All of the add-on's dynamic memory comes from the host's allocator. The module's version script keeps these
// definitions to the module: the host and other modules go on using their own.
#include <GSRoot/MemoryManager.hpp>

#include <cstddef>
#include <new>

namespace {

// std::align_val_t is a scoped enumeration with no implicit conversion to a number, hence the
// cast: std::align_val_t{64} reaches the allocator as 64.
void* AllocateAligned(std::size_t bytes, std::align_val_t alignment) {
    return GS::MemoryManager::AllocateAligned(bytes, static_cast<std::size_t>(alignment));
}

void* AllocateAlignedNoThrow(std::size_t bytes, std::align_val_t alignment) noexcept {
    return GS::MemoryManager::AllocateAlignedNoThrow(bytes, static_cast<std::size_t>(alignment));
}

} // namespace

// Must stay paired with the deletes below: a block from here goes back through Free of the same
// manager, so replacing only one side would hand blocks to a foreign allocator.
void* operator new(std::size_t bytes) {
    return GS::MemoryManager::Allocate(bytes);
}

void* operator new[](std::size_t bytes) {
    return GS::MemoryManager::Allocate(bytes);
}

// The nothrow forms report failure by returning null, so they need the allocator's NoThrow call:
// an exception leaving a noexcept function would end the process.
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
    return GS::MemoryManager::AllocateNoThrow(bytes);
}

void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
    return GS::MemoryManager::AllocateNoThrow(bytes);
}

// Chosen by the compiler for types aligned more strictly than plain new guarantees: where that is
// 16, an alignas(64) type arrives here with alignment 64.
void* operator new(std::size_t bytes, std::align_val_t alignment) {
    return AllocateAligned(bytes, alignment);
}

void* operator new[](std::size_t bytes, std::align_val_t alignment) {
    return AllocateAligned(bytes, alignment);
}

void* operator new(std::size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAlignedNoThrow(bytes, alignment);
}

void* operator new[](std::size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAlignedNoThrow(bytes, alignment);
}

void operator delete(void* block) noexcept {
    GS::MemoryManager::Free(block);
}

void operator delete[](void* block) noexcept {
    GS::MemoryManager::Free(block);
}

// The compiler may call the sized or the unsized form for the same kind of block, so both must
// release it alike; the size is not needed.
void operator delete(void* block, std::size_t) noexcept {
    GS::MemoryManager::Free(block);
}

void operator delete[](void* block, std::size_t) noexcept {
    GS::MemoryManager::Free(block);
}

// A delete expression does not come here: the language calls this form when a constructor throws
// inside a new (std::nothrow) expression, to give the block back.
void operator delete(void* block, const std::nothrow_t&) noexcept {
    GS::MemoryManager::Free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept {
    GS::MemoryManager::Free(block);
}

// Free takes aligned blocks as well, so the alignment is dropped here.
void operator delete(void* block, std::align_val_t) noexcept {
    GS::MemoryManager::Free(block);
}

void operator delete[](void* block, std::align_val_t) noexcept {
    GS::MemoryManager::Free(block);
}

void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    GS::MemoryManager::Free(block);
}

void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    GS::MemoryManager::Free(block);
}

void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    GS::MemoryManager::Free(block);
}

void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    GS::MemoryManager::Free(block);
}
