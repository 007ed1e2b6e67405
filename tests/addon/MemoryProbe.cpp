#include "MemoryProbe.hpp"

#include <TestPlatform.hpp>

#include <new>

namespace {

// Far beyond what an allocator gives any block anyway: an aligned form that ignored the alignment would
// show at once, not only when the heap happened to lay the block out so.
constexpr std::align_val_t Aligned{4096};

// The operators are called as the functions they are, and each through a function of its own that the test
// calls, so that no compiler can pair a new with its delete and leave both out.
template <void* (*New)(std::size_t)>
void* Throwing(std::size_t bytes, bool* threw) {
    *threw = false;
    // The flag is cleared before the call, so a caller's preset true does not survive a success: a
    // granted request gives the block and false, a refused one null and true. An exception of
    // another type would pass through.
    try {
        return New(bytes);
    } catch (const std::bad_alloc&) {
        *threw = true;
        return nullptr;
    }
}

// Needs no catch, since a nothrow form reports failure by its null, which is passed on with *threw
// false.
template <void* (*New)(std::size_t)>
void* NoThrow(std::size_t bytes, bool* threw) {
    *threw = false;
    return New(bytes);
}

void* PlainNew(std::size_t bytes) {
    return ::operator new(bytes);
}
// Called as a function, operator new[] receives exactly `bytes`; an array new expression could add
// room for an element count.
void* ArrayNew(std::size_t bytes) {
    return ::operator new[](bytes);
}
void* PlainNewNoThrow(std::size_t bytes) {
    return ::operator new(bytes, std::nothrow);
}
void* ArrayNewNoThrow(std::size_t bytes) {
    return ::operator new[](bytes, std::nothrow);
}
void* AlignedNew(std::size_t bytes) {
    return ::operator new(bytes, Aligned);
}
void* AlignedArrayNew(std::size_t bytes) {
    return ::operator new[](bytes, Aligned);
}
void* AlignedNewNoThrow(std::size_t bytes) {
    return ::operator new(bytes, Aligned, std::nothrow);
}
void* AlignedArrayNewNoThrow(std::size_t bytes) {
    return ::operator new[](bytes, Aligned, std::nothrow);
}

// This form takes no size. The unused parameter stays so that every release function fits the one
// pointer type in the table.
void PlainDelete(void* block, std::size_t) {
    ::operator delete(block);
}
// The size must equal the one given to new, which is why release takes the byte count again.
void SizedDelete(void* block, std::size_t bytes) {
    ::operator delete(block, bytes);
}
// A delete expression does not choose this form; the language calls it when a constructor throws
// inside a nothrow new expression. It is therefore called by name here.
void NoThrowDelete(void* block, std::size_t) {
    ::operator delete(block, std::nothrow);
}
void ArrayDelete(void* block, std::size_t) {
    ::operator delete[](block);
}
void SizedArrayDelete(void* block, std::size_t bytes) {
    ::operator delete[](block, bytes);
}
void NoThrowArrayDelete(void* block, std::size_t) {
    ::operator delete[](block, std::nothrow);
}
void AlignedDelete(void* block, std::size_t) {
    ::operator delete(block, Aligned);
}
void SizedAlignedDelete(void* block, std::size_t bytes) {
    ::operator delete(block, bytes, Aligned);
}
void AlignedNoThrowDelete(void* block, std::size_t) {
    ::operator delete(block, Aligned, std::nothrow);
}
void AlignedArrayDelete(void* block, std::size_t) {
    ::operator delete[](block, Aligned);
}
void SizedAlignedArrayDelete(void* block, std::size_t bytes) {
    ::operator delete[](block, bytes, Aligned);
}
void AlignedNoThrowArrayDelete(void* block, std::size_t) {
    ::operator delete[](block, Aligned, std::nothrow);
}

constexpr std::size_t Alignment = static_cast<std::size_t>(Aligned);

// Each new once with each delete that may release what it allocated: all eight forms of new, all twelve of
// delete.
const MemoryProbeForm forms[] = {
    {"new, delete", 0, true, &Throwing<PlainNew>, &PlainDelete},
    {"new, sized delete", 0, true, &Throwing<PlainNew>, &SizedDelete},
    {"new, nothrow delete", 0, true, &Throwing<PlainNew>, &NoThrowDelete},
    {"new[], delete[]", 0, true, &Throwing<ArrayNew>, &ArrayDelete},
    {"new[], sized delete[]", 0, true, &Throwing<ArrayNew>, &SizedArrayDelete},
    {"new[], nothrow delete[]", 0, true, &Throwing<ArrayNew>, &NoThrowArrayDelete},
    {"nothrow new, delete", 0, false, &NoThrow<PlainNewNoThrow>, &PlainDelete},
    {"nothrow new[], delete[]", 0, false, &NoThrow<ArrayNewNoThrow>, &ArrayDelete},
    {"aligned new, aligned delete", Alignment, true, &Throwing<AlignedNew>, &AlignedDelete},
    {"aligned new, sized aligned delete", Alignment, true, &Throwing<AlignedNew>, &SizedAlignedDelete},
    {"aligned new, aligned nothrow delete", Alignment, true, &Throwing<AlignedNew>, &AlignedNoThrowDelete},
    {"aligned new[], aligned delete[]", Alignment, true, &Throwing<AlignedArrayNew>, &AlignedArrayDelete},
    {"aligned new[], sized aligned delete[]", Alignment, true, &Throwing<AlignedArrayNew>,
     &SizedAlignedArrayDelete},
    {"aligned new[], aligned nothrow delete[]", Alignment, true, &Throwing<AlignedArrayNew>,
     &AlignedNoThrowArrayDelete},
    {"aligned nothrow new, aligned delete", Alignment, false, &NoThrow<AlignedNewNoThrow>, &AlignedDelete},
    {"aligned nothrow new[], aligned delete[]", Alignment, false, &NoThrow<AlignedArrayNewNoThrow>,
     &AlignedArrayDelete},
};

} // namespace

TEST_EXPORT const MemoryProbeForm* MemoryProbeForms(std::size_t* count) {
    *count = sizeof forms / sizeof forms[0];
    return forms;
}
