// The base library on Windows: the C run-time's heap, and the system's own conversions, case folding and
// German collation ("de-DE"), where Linux uses ICU. docs/platforms.md says where the two collations differ.
#include "Platform.hpp"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <mutex>
#include <new>
#include <unordered_map>

namespace GS::Platform {

// ---------------------------------------------------------------------------------------------------------
// Memory. A block of the usual alignment is the C run-time's own, which free() takes, as on POSIX: the C++
// library in its own DLL may allocate a block that a module's operator delete releases, where an inlined
// destructor meets an allocation inside the library, and the other way round. The C run-time has no aligned
// block that free() takes and whose size it can tell; the few blocks of a larger alignment are
// _aligned_malloc's, and a table of them tells Free which ones they are.

namespace {

// The C run-time's blocks are 16-byte aligned on x64.
constexpr std::size_t HeapAlignment = 16;

class OverAlignedBlocks {
public:
    // Never destroyed: blocks may be released while the process tears down its static objects. Built in
    // static storage, so that getting it needs no allocation that could fail.
    static OverAlignedBlocks& Get() noexcept {
        alignas(OverAlignedBlocks) static unsigned char storage[sizeof(OverAlignedBlocks)];
        static OverAlignedBlocks* const blocks = new (storage) OverAlignedBlocks;
        return *blocks;
    }

    bool Add(void* block, std::size_t usable) noexcept {
        try {
            std::lock_guard lock(mutex);
            blocks.emplace(block, usable);
            count.fetch_add(1, std::memory_order_release);
            return true;
        } catch (...) {
            return false;
        }
    }

    // The usable size of an over-aligned block; 0 for any other block.
    std::size_t UsableSize(void* block) noexcept {
        if (!MayBeOne(block)) {
            return 0;
        }
        std::lock_guard lock(mutex);
        const auto found = blocks.find(block);
        return found == blocks.end() ? 0 : found->second;
    }

    // True when the block was an over-aligned one, which is then forgotten.
    bool Remove(void* block) noexcept {
        if (!MayBeOne(block)) {
            return false;
        }
        std::lock_guard lock(mutex);
        if (blocks.erase(block) == 0) {
            return false;
        }
        count.fetch_sub(1, std::memory_order_release);
        return true;
    }

private:
    // Most calls see no such block live, or an address that cannot be one, and take no lock.
    bool MayBeOne(void* block) const noexcept {
        return count.load(std::memory_order_acquire) != 0 &&
               reinterpret_cast<std::uintptr_t>(block) % (2 * HeapAlignment) == 0;
    }

    std::mutex mutex;
    std::unordered_map<void*, std::size_t> blocks;
    std::atomic<std::size_t> count{0};
};

} // namespace

void* AllocateBlock(std::size_t bytes) noexcept {
    return std::malloc(bytes);
}

void* AllocateAlignedBlock(std::size_t bytes, std::size_t alignment) noexcept {
    if (alignment <= HeapAlignment) {
        return std::malloc(bytes);
    }
    void* const block = _aligned_malloc(bytes, alignment);
    if (block != nullptr && !OverAlignedBlocks::Get().Add(block, bytes)) {
        _aligned_free(block);
        return nullptr;
    }
    return block;
}

std::size_t UsableSize(void* block) noexcept {
    const std::size_t overAligned = OverAlignedBlocks::Get().UsableSize(block);
    return overAligned != 0 ? overAligned : _msize(block);
}

void FreeBlock(void* block) noexcept {
    if (OverAlignedBlocks::Get().Remove(block)) {
        _aligned_free(block);
    } else {
        std::free(block);
    }
}

// ---------------------------------------------------------------------------------------------------------
// UTF-8. The conversions replace a lone surrogate and a byte sequence that is not UTF-8 with U+FFFD, since
// they are not asked to fail on them (no WC_ERR_INVALID_CHARS, no MB_ERR_INVALID_CHARS).

namespace {

const wchar_t* Wide(const char16_t* units) noexcept {
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    return reinterpret_cast<const wchar_t*>(units);
}

} // namespace

std::size_t Utf8Size(const char16_t* units, Int32 count) noexcept {
    if (count == 0) {
        return 0;
    }
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, Wide(units), count, nullptr, 0, nullptr, nullptr);
    return bytes > 0 ? static_cast<std::size_t>(bytes) : 0;
}

Int64 WriteUtf8(const char16_t* units, Int32 count, char* out, Int32 room) noexcept {
    if (count == 0) {
        return 0;
    }
    // Asked for room it has not got, the system fails without telling how much it wrote: measure first.
    const auto needed = static_cast<Int64>(Utf8Size(units, count));
    if (needed == 0 || needed > room) {
        return -1;
    }
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, Wide(units), count, out, room, nullptr, nullptr);
    return bytes > 0 ? bytes : -1;
}

Int32 DecodeUtf8(const char* bytes, Int32 size, char16_t* out) noexcept {
    if (size == 0) {
        return 0;
    }
    const int units = MultiByteToWideChar(CP_UTF8, 0, bytes, size, reinterpret_cast<wchar_t*>(out), size);
    return units > 0 ? units : -1;
}

// ---------------------------------------------------------------------------------------------------------
// Case and collation

namespace {

constexpr const wchar_t* German = L"de-DE";
// Hyphens and apostrophes count as the symbols they are, before letters and digits, as in ICU's collation;
// the system's default "word sort" would pass over them ("Co-op" next to "Coop").
constexpr DWORD Order = SORT_STRINGSORT;

int Length(UInt32 length) noexcept {
    return static_cast<int>(length);
}

} // namespace

bool EqualIgnoringCase(const char16_t* left, UInt32 leftLength, const char16_t* right,
                       UInt32 rightLength) noexcept {
    // Simple case mapping, code point by code point: no "ß" = "ss" as full case folding has it.
    return CompareStringOrdinal(Wide(left), Length(leftLength), Wide(right), Length(rightLength), TRUE) ==
           CSTR_EQUAL;
}

int CompareGerman(const char16_t* left, UInt32 leftLength, const char16_t* right,
                  UInt32 rightLength) noexcept {
    const int order = CompareStringEx(German, Order, Wide(left), Length(leftLength), Wide(right),
                                      Length(rightLength), nullptr, nullptr, 0);
    // CSTR_LESS_THAN, CSTR_EQUAL and CSTR_GREATER_THAN are 1, 2 and 3; 0 is a failure.
    return order == 0 ? 0 : order - CSTR_EQUAL;
}

} // namespace GS::Platform
