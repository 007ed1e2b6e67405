// The base library on Linux and other POSIX systems: the C allocator, and ICU for conversions, case folding
// and the German collation.
#include "Platform.hpp"

#include <unicode/coleitr.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/tblcoll.h>
#include <unicode/ucol.h>
#include <unicode/unistr.h>
#include <unicode/uset.h>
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

Int32 GermanSortKey(const char16_t* text, UInt32 length, UInt8* key, Int32 room) noexcept {
    const icu::Collator* collator = GermanCollator();
    return collator == nullptr ? 0 : collator->getSortKey(text, static_cast<int32_t>(length), key, room);
}

namespace {

// The 32-bit primary weights of one character, in order; false when it has more than three.
bool PrimariesOf(const icu::RuleBasedCollator& collator, char16_t character, std::vector<UInt32>& primaries) {
    primaries.clear();
    const icu::UnicodeString text(static_cast<UChar>(character));
    const std::unique_ptr<icu::CollationElementIterator> elements(
        collator.createCollationElementIterator(text));
    if (elements == nullptr) {
        return false;
    }
    UErrorCode status = U_ZERO_ERROR;
    for (Int32 order = elements->next(status);
         U_SUCCESS(status) && order != icu::CollationElementIterator::NULLORDER;
         order = elements->next(status)) {
        const auto element = static_cast<UInt32>(order);
        const UInt32 primaryHalf = element & 0xFFFF0000u;
        // A continuation carries the low half of the previous element's primary weight.
        if ((element & 0xC0u) == 0xC0u && !primaries.empty()) {
            primaries.back() |= element >> 16;
        } else if (primaryHalf != 0) {
            primaries.push_back(primaryHalf);
        }
    }
    return U_SUCCESS(status) && primaries.size() <= 3;
}

// The last character of every contraction made of Latin-1 characters alone ("L" with "·" in the root
// collation): without it, none can form.
std::array<bool, 256> ContractionEnds(const icu::RuleBasedCollator& collator) {
    std::array<bool, 256> ends{};
    UErrorCode status = U_ZERO_ERROR;
    USet* contractions = uset_openEmpty();
    ucol_getContractionsAndExpansions(collator.toUCollator(), contractions, nullptr, true, &status);
    const Int32 items = U_SUCCESS(status) ? uset_getItemCount(contractions) : 0;
    for (Int32 item = 0; item < items; ++item) {
        UChar32 start = 0;
        UChar32 end = 0;
        UChar text[64];
        UErrorCode itemStatus = U_ZERO_ERROR;
        const Int32 length = uset_getItem(contractions, item, &start, &end, text, 64, &itemStatus);
        if (length <= 0 || U_FAILURE(itemStatus) ||
            !std::all_of(text, text + length, [](UChar unit) { return unit < 256; })) {
            continue;
        }
        ends[text[length - 1]] = true;
    }
    uset_close(contractions);
    if (U_FAILURE(status)) {
        ends.fill(true);
    }
    return ends;
}

} // namespace

bool LatinPrimaryWeights(LatinWeights& weights) noexcept {
    const auto* collator = dynamic_cast<const icu::RuleBasedCollator*>(GermanCollator());
    if (collator == nullptr) {
        return false;
    }
    try {
        const std::array<bool, 256> contractionEnds = ContractionEnds(*collator);
        for (std::size_t character = 0; character < weights.primaries.size(); ++character) {
            std::vector<UInt32>& primaries = weights.primaries[character];
            weights.ordered[character] = !contractionEnds[character] &&
                                         PrimariesOf(*collator, static_cast<char16_t>(character), primaries);
            if (!weights.ordered[character]) {
                primaries.clear();
            }
        }
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace GS::Platform
