#include <Bench/NameIndex.hpp>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <climits>

namespace Bench {

std::u16string NameIndex::Folded(const GS::UniString& name) {
    // Most names are ASCII, whose full case folding is its lower case: no need to ask ICU.
    std::u16string folded(name.ToUStr(), name.GetLength());
    bool ascii = true;
    for (char16_t& unit : folded) {
        ascii = ascii && unit < 0x80;
        if (unit >= u'A' && unit <= u'Z')
            unit = static_cast<char16_t>(unit + (u'a' - u'A'));
    }
    return ascii ? folded : FoldedByIcu(name);
}

std::u16string NameIndex::FoldedByIcu(const GS::UniString& name) {
    const auto length = static_cast<int32_t>(name.GetLength());
    // Full folding can lengthen a text ("ß" becomes "ss"): at most three units for one.
    std::u16string folded(std::min<std::size_t>(static_cast<std::size_t>(length) * 3, INT32_MAX), u'\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t written = u_strFoldCase(folded.data(), static_cast<int32_t>(folded.size()), name.ToUStr(),
                                          length, U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status))
        return std::u16string(name.ToUStr(), name.GetLength());
    folded.resize(static_cast<std::size_t>(written));
    return folded;
}

API_AttributeIndex NameIndex::Find(const GS::UniString& name) const {
    const auto found = indices.find(Folded(name));
    return found == indices.end() ? 0 : found->second;
}

void NameIndex::Set(const GS::UniString& name, API_AttributeIndex index) {
    indices.insert_or_assign(Folded(name), index);
}

API_AttributeIndex& NameIndex::Slot(const GS::UniString& name) {
    return indices.try_emplace(Folded(name), 0).first->second;
}

void NameIndex::Reserve(std::size_t count) {
    indices.reserve(indices.size() + count);
}

void NameIndex::Remove(const GS::UniString& name, API_AttributeIndex index) {
    const auto found = indices.find(Folded(name));
    if (found != indices.end() && found->second == index)
        indices.erase(found);
}

} // namespace Bench
