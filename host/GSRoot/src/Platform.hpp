// What the base library takes from the system it runs on: memory blocks, UTF-8 conversion, case folding and
// the German collation. PlatformPosix.cpp (ICU and the C allocator) and PlatformWin32.cpp (the Windows API)
// are the two sides; the build compiles the one of its target, so every platform branch of GSRoot is in
// these two files. Every function may be called from any thread and throws nothing.
#pragma once

#include <GSRoot/Definitions.hpp>

#include <cstddef>

namespace GS::Platform {

// ---------------------------------------------------------------------------------------------------------
// Memory blocks for MemoryManager, which counts them. A block is released with FreeBlock only.

// At least `bytes` bytes (bytes > 0), aligned for any fundamental type; null when there is no memory.
void* AllocateBlock(std::size_t bytes) noexcept;
// At least `bytes` bytes aligned to `alignment`, a power of two of at least sizeof(void*) that divides
// `bytes`; null when there is no memory.
void* AllocateAlignedBlock(std::size_t bytes, std::size_t alignment) noexcept;
// The bytes the block offers, at least as many as were asked for.
std::size_t UsableSize(void* block) noexcept;
void FreeBlock(void* block) noexcept;

// ---------------------------------------------------------------------------------------------------------
// UTF-16 and UTF-8. A piece of UTF-16 text passed here never ends inside a surrogate pair; a lone surrogate
// counts as U+FFFD (three bytes of UTF-8).

// The bytes `count` code units take in UTF-8.
std::size_t Utf8Size(const char16_t* units, Int32 count) noexcept;
// Writes `count` code units as UTF-8 into `out`, which has room for `room` bytes, without a NUL. Returns
// the bytes written, or -1 when they do not fit.
Int64 WriteUtf8(const char16_t* units, Int32 count, char* out, Int32 room) noexcept;
// Decodes `size` bytes of UTF-8 into `out`, which has room for `size` code units (enough for any text: no
// byte yields more than one), without a NUL; a byte sequence that is not UTF-8 becomes U+FFFD. Returns
// the code units written, or -1 when the system cannot convert.
Int32 DecodeUtf8(const char* bytes, Int32 size, char16_t* out) noexcept;

// ---------------------------------------------------------------------------------------------------------
// Text as people read it.

// Whether the two texts are the same when case is ignored, as the system folds case; false for texts that
// differ in more than case, and for equal texts when the system cannot compare (the caller then compares
// code units).
bool EqualIgnoringCase(const char16_t* left, UInt32 leftLength, const char16_t* right,
                       UInt32 rightLength) noexcept;

// The German collation at its third level (base letters, then accents, then case): <0, 0 or >0 as `left`
// sorts before, with or after `right`. 0 also when the system has no German collation.
int CompareGerman(const char16_t* left, UInt32 leftLength, const char16_t* right,
                  UInt32 rightLength) noexcept;

} // namespace GS::Platform
