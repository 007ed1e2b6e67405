// The memory probe: a module built with the add-on's own allocation operators (Sources/AddOn/
// MemoryOperators.cpp) and nothing of the add-on besides, since nothing in the add-on calls a plain new.
// It lists one way through each form of the global operator new and operator delete, so that a test can show
// that every one of them reaches GS::MemoryManager, the aligned forms and the failures included.
#pragma once

#include <cstddef>

extern "C" {

struct MemoryProbeForm {
    const char* name;      // "aligned new[], sized aligned delete[]"
    std::size_t alignment; // what the form asks for; 0 for the default alignment
    bool throwsOnFailure;  // a throwing form throws std::bad_alloc; a nothrow form returns null
    // Allocates `bytes` through the form's new. Returns null when the allocation failed, then telling
    // through *threw whether std::bad_alloc was thrown (and caught inside the probe).
    void* (*allocate)(std::size_t bytes, bool* threw);
    // Releases a block from `allocate` of the same `bytes` through the form's delete.
    void (*release)(void* block, std::size_t bytes);
};

// The forms, in a static array of *count entries.
using MemoryProbeFormsProc = const MemoryProbeForm*(std::size_t* count);
}

constexpr const char* MemoryProbeFormsName = "MemoryProbeForms";
