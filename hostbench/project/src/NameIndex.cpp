#include <Bench/NameIndex.hpp>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace Bench {

bool NameIndex::FoldedLess::operator()(const GS::UniString& a, const GS::UniString& b) const {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t order = u_strCaseCompare(a.ToUStr(), static_cast<int32_t>(a.GetLength()), b.ToUStr(),
                                           static_cast<int32_t>(b.GetLength()), U_FOLD_CASE_DEFAULT, &status);
    // ICU fails only for arguments it cannot take: then the code units decide, which still orders.
    if (U_FAILURE(status))
        return std::u16string_view(a.ToUStr(), a.GetLength()) <
               std::u16string_view(b.ToUStr(), b.GetLength());
    return order < 0;
}

API_AttributeIndex NameIndex::Find(const GS::UniString& name) const {
    const auto found = indices.find(name);
    return found == indices.end() ? 0 : found->second;
}

void NameIndex::Set(const GS::UniString& name, API_AttributeIndex index) {
    indices.insert_or_assign(name, index);
}

void NameIndex::Remove(const GS::UniString& name, API_AttributeIndex index) {
    const auto found = indices.find(name);
    if (found != indices.end() && found->second == index)
        indices.erase(found);
}

} // namespace Bench
