// The order of UniString::operator<: German collation, then code units to tell collation-equal strings apart.
#include "Platform.hpp"

#include <GSRoot/UniString.hpp>

#include <algorithm>

namespace GS {

namespace {

// Works on explicit lengths, so a NUL inside a string compares as an ordinary unit, and a proper
// prefix comes first.
bool CodeUnitsLess(const UniString& left, const UniString& right) noexcept {
    const char16_t* l = left.ToUStr();
    const char16_t* r = right.ToUStr();
    return std::lexicographical_compare(l, l + left.GetLength(), r, r + right.GetLength());
}

} // namespace

bool UniString::operator<(const UniString& other) const {
    const int order = Platform::CompareGerman(ToUStr(), GetLength(), other.ToUStr(), other.GetLength());
    return order != 0 ? order < 0 : CodeUnitsLess(*this, other);
}

} // namespace GS
