// The base library on Windows: the C run-time's heap, and the system's own conversions, case folding and
// German collation ("de-DE"), where Linux uses ICU. docs/platforms.md says where the two collations differ.
#include "Platform.hpp"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>

namespace GS::Platform {

// ---------------------------------------------------------------------------------------------------------
// Memory. The C run-time has no aligned block that free() takes and whose size it can tell, so every block
// carries a header right in front of it: where the malloc block starts and how many bytes it offers.

namespace {

struct alignas(16) BlockHeader {
    void* start;
    std::size_t usable;
};
static_assert(sizeof(BlockHeader) == 16);

// The C run-time's blocks are 16-byte aligned on x64.
constexpr std::size_t HeapAlignment = 16;

BlockHeader* HeaderOf(void* block) noexcept {
    return static_cast<BlockHeader*>(block) - 1;
}

} // namespace

void* AllocateAlignedBlock(std::size_t bytes, std::size_t alignment) noexcept {
    if (alignment < HeapAlignment) {
        alignment = HeapAlignment;
    }
    const std::size_t extra = sizeof(BlockHeader) + (alignment - HeapAlignment);
    if (bytes > SIZE_MAX - extra) {
        return nullptr;
    }
    void* const start = std::malloc(bytes + extra);
    if (start == nullptr) {
        return nullptr;
    }
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(start) + sizeof(BlockHeader);
    void* const block = reinterpret_cast<void*>((first + alignment - 1) & ~(alignment - 1));
    *HeaderOf(block) = BlockHeader{start, bytes};
    return block;
}

void* AllocateBlock(std::size_t bytes) noexcept {
    return AllocateAlignedBlock(bytes, HeapAlignment);
}

std::size_t UsableSize(void* block) noexcept {
    return HeaderOf(block)->usable;
}

void FreeBlock(void* block) noexcept {
    std::free(HeaderOf(block)->start);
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
    const int order = CompareStringEx(German, 0, Wide(left), Length(leftLength), Wide(right),
                                      Length(rightLength), nullptr, nullptr, 0);
    // CSTR_LESS_THAN, CSTR_EQUAL and CSTR_GREATER_THAN are 1, 2 and 3; 0 is a failure.
    return order == 0 ? 0 : order - CSTR_EQUAL;
}

Int32 GermanSortKey(const char16_t* text, UInt32 length, UInt8* key, Int32 room) noexcept {
    if (length == 0) {
        // The system refuses an empty text; its key would be the level separators and the final NUL, the
        // lowest of all keys, as the empty text is the lowest of all texts.
        constexpr UInt8 emptyKey[] = {1, 1, 1, 1, 0};
        if (room >= static_cast<Int32>(sizeof emptyKey)) {
            std::copy(std::begin(emptyKey), std::end(emptyKey), key);
        }
        return sizeof emptyKey;
    }
    const auto source = Wide(text);
    const int size =
        LCMapStringEx(German, LCMAP_SORTKEY, source, Length(length), nullptr, 0, nullptr, nullptr, 0);
    if (size > 0 && size <= room) {
        LCMapStringEx(German, LCMAP_SORTKEY, source, Length(length), reinterpret_cast<wchar_t*>(key), room,
                      nullptr, nullptr, 0);
    }
    return size;
}

// The system tells no character's weights: text is sorted by its full sort keys.
bool LatinPrimaryWeights(LatinWeights& /*weights*/) noexcept {
    return false;
}

} // namespace GS::Platform
