// The order of UniString::operator<: German collation, then code units to tell collation-equal strings apart.
#include "GermanCollator.hpp"

#include <GSRoot/UniString.hpp>

#include <unicode/locid.h>

#include <algorithm>
#include <memory>

namespace GS {

namespace {

// Ownership passes to the caller as a raw pointer; until then the unique_ptr frees the collator on
// the failure path.
const icu::Collator* CreateGermanCollator() noexcept {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale("de"), status));
    if (U_FAILURE(status) || collator == nullptr) {
        return nullptr;
    }
    collator->setStrength(icu::Collator::TERTIARY);
    return collator.release();
}

// Works on explicit lengths, so a NUL inside a string compares as an ordinary unit, and a proper
// prefix comes first.
bool CodeUnitsLess(const UniString& left, const UniString& right) noexcept {
    const char16_t* l = left.ToUStr();
    const char16_t* r = right.ToUStr();
    return std::lexicographical_compare(l, l + left.GetLength(), r, r + right.GetLength());
}

} // namespace

const icu::Collator* GermanCollator() noexcept {
    // A null result is kept as well: creation is not tried again, so the order cannot switch
    // between calls.
    static const icu::Collator* const collator = CreateGermanCollator();
    return collator;
}

bool UniString::operator<(const UniString& other) const {
    const icu::Collator* collator = GermanCollator();
    if (collator != nullptr) {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult order =
            collator->compare(ToUStr(), static_cast<int32_t>(GetLength()), other.ToUStr(),
                              static_cast<int32_t>(other.GetLength()), status);
        // Equal and failed comparisons both fall through to the code units.
        if (U_SUCCESS(status) && order != UCOL_EQUAL) {
            return order == UCOL_LESS;
        }
    }
    return CodeUnitsLess(*this, other);
}

} // namespace GS
