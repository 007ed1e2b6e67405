// The base library on Linux and other POSIX systems: the C allocator, and ICU for conversions, case folding
// and the German collation.
#include "Platform.hpp"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/ucol.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdlib>
#include <malloc.h>
#include <memory>

namespace GS::Platform {

// ---------------------------------------------------------------------------------------------------------
// Memory: plain malloc and aligned_alloc blocks, their size as malloc_usable_size tells it.

void* AllocateBlock(std::size_t bytes) noexcept {
    return std::malloc(bytes);
}

void* AllocateAlignedBlock(std::size_t bytes, std::size_t alignment) noexcept {
    return std::aligned_alloc(alignment, bytes);
}

std::size_t UsableSize(void* block) noexcept {
    return malloc_usable_size(block);
}

void FreeBlock(void* block) noexcept {
    std::free(block);
}

// ---------------------------------------------------------------------------------------------------------
// UTF-8

namespace {

constexpr UChar32 ReplacementCharacter = 0xFFFD;

} // namespace

std::size_t Utf8Size(const char16_t* units, Int32 count) noexcept {
    int32_t needed = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(nullptr, 0, &needed, units, count, ReplacementCharacter, nullptr, &status);
    return static_cast<std::size_t>(needed);
}

Int64 WriteUtf8(const char16_t* units, Int32 count, char* out, Int32 room) noexcept {
    int32_t produced = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out, room, &produced, units, count, ReplacementCharacter, nullptr, &status);
    // Text that fills the room exactly is a warning (no room for a NUL), not a failure.
    if (U_FAILURE(status) || produced > room) {
        return -1;
    }
    return produced;
}

Int32 DecodeUtf8(const char* bytes, Int32 size, char16_t* out) noexcept {
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(out, size, &written, bytes, size, ReplacementCharacter, nullptr, &status);
    return U_FAILURE(status) ? -1 : written;
}

// ---------------------------------------------------------------------------------------------------------
// Case and collation

bool EqualIgnoringCase(const char16_t* left, UInt32 leftLength, const char16_t* right,
                       UInt32 rightLength) noexcept {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t order = u_strCaseCompare(left, static_cast<int32_t>(leftLength), right,
                                           static_cast<int32_t>(rightLength), U_FOLD_CASE_DEFAULT, &status);
    return U_SUCCESS(status) && order == 0;
}

namespace {

const icu::Collator* CreateGermanCollator() noexcept {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale("de"), status));
    if (U_FAILURE(status) || collator == nullptr) {
        return nullptr;
    }
    collator->setStrength(icu::Collator::TERTIARY);
    return collator.release();
}

// Created once, on first use, by whichever thread gets there first; null when ICU has none. Comparing and
// making sort keys are const operations, which a collator allows from many threads at once. Never destroyed:
// names may still be compared while the process tears down its static objects.
const icu::Collator* GermanCollator() noexcept {
    static const icu::Collator* const collator = CreateGermanCollator();
    return collator;
}

} // namespace

int CompareGerman(const char16_t* left, UInt32 leftLength, const char16_t* right,
                  UInt32 rightLength) noexcept {
    const icu::Collator* collator = GermanCollator();
    if (collator == nullptr) {
        return 0;
    }
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult order = collator->compare(left, static_cast<int32_t>(leftLength), right,
                                                     static_cast<int32_t>(rightLength), status);
    return U_SUCCESS(status) ? static_cast<int>(order) : 0;
}

} // namespace GS::Platform
