#include "Platform.hpp"

#include <GSRoot/MemoryManager.hpp>
#include <GSRoot/UniString.hpp>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

namespace GS {

namespace {

constexpr UInt32 MaxLength = static_cast<UInt32>(std::numeric_limits<int32_t>::max() - 1);

UInt32 CheckedLength(std::size_t count) {
    if (count > MaxLength) {
        throw OutOfMemoryException();
    }
    return static_cast<UInt32>(count);
}

UInt32 Utf16Length(const char16_t* text) {
    const char16_t* end = text;
    while (*end != u'\0') {
        ++end;
    }
    return CheckedLength(static_cast<std::size_t>(end - text));
}

// The system converts at most INT32_MAX units into at most INT32_MAX bytes a call; longer texts go in pieces
// of this many units (three bytes each at most), and a piece never ends inside a surrogate pair.
constexpr std::size_t ConversionPieceUnits = std::size_t{1} << 28;

bool IsLeadSurrogate(char16_t unit) noexcept {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

// The pieces of `units` that ConvertToUtf8 converts one at a time: calls convert(start, count) for each.
template <class Convert>
bool ForEachPiece(const char16_t* units, std::size_t count, Convert convert) {
    while (count > 0) {
        std::size_t piece = std::min(count, ConversionPieceUnits);
        if (piece < count && IsLeadSurrogate(units[piece - 1])) {
            --piece;
        }
        if (!convert(units, static_cast<int32_t>(piece))) {
            return false;
        }
        units += piece;
        count -= piece;
    }
    return true;
}

// The bytes of `units` in UTF-8, a lone surrogate counted as its replacement character.
std::size_t Utf8Size(const char16_t* units, std::size_t count) noexcept {
    std::size_t bytes = 0;
    ForEachPiece(units, count, [&bytes](const char16_t* piece, int32_t pieceUnits) {
        bytes += Platform::Utf8Size(piece, pieceUnits);
        return true;
    });
    return bytes;
}

// Writes `units` as UTF-8 into `out`, which has room for `room` bytes, and no NUL; the bytes written go to
// *written. False when they do not fit.
bool ConvertToUtf8(const char16_t* units, std::size_t count, char* out, std::size_t room,
                   std::size_t* written) noexcept {
    *written = 0;
    return ForEachPiece(units, count, [&](const char16_t* piece, int32_t pieceUnits) {
        const auto capacity = static_cast<int32_t>(std::min<std::size_t>(room - *written, INT32_MAX));
        const Int64 produced = Platform::WriteUtf8(piece, pieceUnits, out + *written, capacity);
        if (produced < 0) {
            return false;
        }
        *written += static_cast<std::size_t>(produced);
        return true;
    });
}

// A text's block begins with the count of the strings that hold it, then its code units. Copies share the
// block; a string changes its text only while it holds the block alone, and otherwise takes a block of its
// own.
struct BlockHeader {
    std::atomic<UInt32> owners;
    UInt32 reserved;
};
static_assert(sizeof(BlockHeader) % alignof(char16_t) == 0 && sizeof(BlockHeader) == 8);

BlockHeader* HeaderOf(char16_t* units) noexcept {
    return std::launder(
        reinterpret_cast<BlockHeader*>(reinterpret_cast<unsigned char*>(units) - sizeof(BlockHeader)));
}

// A block for `capacity` code units and the NUL, held by one string; throws when there is no memory.
char16_t* NewBlock(UInt32 capacity) {
    void* const block = MemoryManager::Allocate(sizeof(BlockHeader) + (capacity + 1ull) * sizeof(char16_t));
    new (block) BlockHeader{{1}, 0};
    return reinterpret_cast<char16_t*>(static_cast<unsigned char*>(block) + sizeof(BlockHeader));
}

} // namespace

UniString::UniString() noexcept = default;

UniString::UniString(const char* utf8) {
    if (utf8 != nullptr) {
        AssignUtf8(utf8, std::strlen(utf8));
    }
}

UniString::UniString(const char16_t* utf16) {
    if (utf16 != nullptr) {
        AssignUnits(utf16, Utf16Length(utf16));
    }
}

UniString::UniString(const char16_t* utf16, UInt32 length) {
    if (utf16 != nullptr) {
        AssignUnits(utf16, length);
    }
}

UniString::UniString(const UniString& other) noexcept {
    if (other.length == 0) {
        return;
    }
    HeaderOf(other.units)->owners.fetch_add(1, std::memory_order_relaxed);
    units = other.units;
    length = other.length;
    capacity = other.capacity;
}

UniString::UniString(UniString&& other) noexcept
    : units(std::exchange(other.units, nullptr)), length(std::exchange(other.length, 0)),
      capacity(std::exchange(other.capacity, 0)) {}

UniString& UniString::operator=(const UniString& other) {
    if (this != &other) {
        UniString copy(other);
        *this = std::move(copy);
    }
    return *this;
}

UniString& UniString::operator=(UniString&& other) noexcept {
    if (this != &other) {
        Release();
        units = std::exchange(other.units, nullptr);
        length = std::exchange(other.length, 0);
        capacity = std::exchange(other.capacity, 0);
    }
    return *this;
}

UniString::~UniString() {
    Release();
}

UniString UniString::FromUtf8(const char* data, std::size_t size) {
    UniString result;
    if (data != nullptr) {
        result.AssignUtf8(data, size);
    }
    return result;
}

std::string UniString::ToUtf8() const {
    std::string result(Utf8Size(ToUStr(), length), '\0');
    std::size_t written = 0;
    if (!ConvertToUtf8(ToUStr(), length, result.data(), result.size(), &written) ||
        written != result.size()) {
        throw std::logic_error("GS::UniString::ToUtf8: the text's UTF-8 size was miscounted");
    }
    return result;
}

bool UniString::CopyUtf8(char* buffer, std::size_t bufferSize) const noexcept {
    if (buffer == nullptr || bufferSize == 0) {
        return false;
    }
    std::size_t written = 0;
    if (!ConvertToUtf8(ToUStr(), length, buffer, bufferSize - 1, &written)) {
        buffer[0] = '\0';
        return false;
    }
    buffer[written] = '\0';
    return true;
}

UniString& UniString::Append(const UniString& tail) {
    if (tail.length == 0) {
        return *this;
    }
    const UInt32 tailLength = tail.length; // `tail` may be this string
    const UInt32 newLength = CheckedLength(static_cast<std::size_t>(length) + tailLength);
    Reserve(newLength);
    std::memmove(units + length, tail.units, tailLength * sizeof(char16_t));
    length = newLength;
    units[length] = u'\0';
    return *this;
}

bool UniString::operator==(const UniString& other) const noexcept {
    return length == other.length &&
           (length == 0 || std::memcmp(units, other.units, length * sizeof(char16_t)) == 0);
}

bool UniString::operator==(const char* utf8) const {
    if (utf8 == nullptr) {
        return IsEmpty();
    }
    // ASCII needs no conversion; the first other byte hands over to a full one.
    for (UInt32 i = 0;; ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte >= 0x80) {
            return *this == UniString(utf8);
        }
        if (byte == 0 || i == length) {
            return byte == 0 && i == length;
        }
        if (units[i] != byte) {
            return false;
        }
    }
}

bool UniString::IsEqualIgnoringCase(const UniString& other) const {
    return *this == other || Platform::EqualIgnoringCase(ToUStr(), length, other.ToUStr(), other.length);
}

UInt64 UniString::GetHashCode() const noexcept {
    UInt64 hash = 0xCBF29CE484222325ull;
    for (UInt32 i = 0; i < length; ++i) {
        hash = (hash ^ units[i]) * 0x100000001B3ull;
    }
    return hash;
}

void UniString::AssignUnits(const char16_t* source, UInt32 count) {
    CheckedLength(count);
    if (count == 0) {
        Release();
        length = 0;
        return;
    }
    Reserve(count);
    std::memmove(units, source, count * sizeof(char16_t));
    length = count;
    units[length] = u'\0';
}

void UniString::AssignUtf8(const char* source, std::size_t size) {
    // Every byte yields at most one code unit (a four-byte sequence yields two).
    const UInt32 maxUnits = CheckedLength(size);
    if (maxUnits == 0) {
        AssignUnits(nullptr, 0);
        return;
    }
    UniString decoded;
    decoded.Reserve(maxUnits);
    const Int32 written = Platform::DecodeUtf8(source, static_cast<Int32>(size), decoded.units);
    // The capacity is enough for any text of `size` bytes: the system has no reason to fail here.
    if (written < 0) {
        throw std::logic_error("GS::UniString: UTF-8 conversion failed");
    }
    decoded.length = static_cast<UInt32>(written);
    decoded.units[decoded.length] = u'\0';
    *this = std::move(decoded);
}

bool UniString::HoldsAlone() const noexcept {
    return HeaderOf(units)->owners.load(std::memory_order_acquire) == 1;
}

void UniString::Reserve(UInt32 count) {
    if (units != nullptr && count <= capacity && HoldsAlone()) {
        return;
    }
    // Appending grows geometrically; a first allocation, or a text's own copy of a shared one, takes exactly
    // what it needs.
    const bool growing = units != nullptr && count > capacity;
    const std::size_t grown = growing ? std::max<std::size_t>(count, capacity * 2ull) : count;
    const UInt32 newCapacity = static_cast<UInt32>(std::min<std::size_t>(grown, MaxLength));
    char16_t* const block = NewBlock(newCapacity);
    if (units != nullptr) {
        std::memcpy(block, units, (length + 1ull) * sizeof(char16_t));
    } else {
        block[0] = u'\0';
    }
    Release();
    units = block;
    capacity = newCapacity;
}

void UniString::Release() noexcept {
    if (units != nullptr && HeaderOf(units)->owners.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        MemoryManager::Free(HeaderOf(units));
    }
    units = nullptr;
    capacity = 0;
}

bool operator==(const char* utf8, const UniString& string) {
    return string == utf8;
}

bool operator!=(const char* utf8, const UniString& string) {
    return !(string == utf8);
}

UniString operator+(const UniString& head, const UniString& tail) {
    UniString result(head);
    result.Append(tail);
    return result;
}

} // namespace GS
