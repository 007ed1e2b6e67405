// The live blocks of the C heap, counted by this executable's own malloc, free and their kin, which hand
// each call to glibc's allocator. Every shared library and module the program loads allocates through them.
// Only for programs built without a sanitizer (which brings its own allocator).
#pragma once

#include <cstdint>

namespace Benchmarks {

// Blocks allocated and not yet freed since the program started.
std::int64_t LiveHeapBlocks();

} // namespace Benchmarks
