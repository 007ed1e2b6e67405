/*
 * Maps attribute names to indices without regard to case. Each operation first turns the name into
 * a folded key, so names that differ only in case share one entry. An index of 0 stands for no
 * entry, and an entry holds one index even if several attributes bear the name.
 */
#include <Bench/NameIndex.hpp>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace Bench {

std::string NameIndex::KeyOf(const GS::UniString& name) {
    // Most names are ASCII, whose full case folding is its lower case: no need to ask ICU.
    std::string key(name.GetLength(), '\0');
    const char16_t* const units = name.ToUStr();
    for (std::size_t at = 0; at < key.size(); ++at) {
        const char16_t unit = units[at];
        if (unit >= 0x80)
            return KeyOfFolding(FoldedByIcu(name));
        key[at] = static_cast<char>(unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit);
    }
    return key;
}

// Folding can turn a non-ASCII name into an ASCII one: "Straße" becomes "strasse" and must get the
// same plain key as "STRASSE". Other texts keep their UTF-16 bytes behind the mark.
std::string NameIndex::KeyOfFolding(const std::u16string& folded) {
    if (std::all_of(folded.begin(), folded.end(), [](char16_t unit) { return unit < 0x80; })) {
        std::string key(folded.size(), '\0');
        std::transform(folded.begin(), folded.end(), key.begin(),
                       [](char16_t unit) { return static_cast<char>(unit); });
        return key;
    }
    std::string key(1 + folded.size() * sizeof(char16_t), NonAsciiMark);
    std::memcpy(key.data() + 1, folded.data(), folded.size() * sizeof(char16_t));
    return key;
}

std::u16string NameIndex::FoldedByIcu(const GS::UniString& name) {
    const auto length = static_cast<int32_t>(name.GetLength());
    // Full folding can lengthen a text ("ß" becomes "ss"): at most three units for one.
    std::u16string folded(std::min<std::size_t>(static_cast<std::size_t>(length) * 3, INT32_MAX), u'\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t written = u_strFoldCase(folded.data(), static_cast<int32_t>(folded.size()), name.ToUStr(),
                                          length, U_FOLD_CASE_DEFAULT, &status);
    // The name then serves unfolded, so it matches only in its exact case.
    if (U_FAILURE(status))
        return std::u16string(name.ToUStr(), name.GetLength());
    folded.resize(static_cast<std::size_t>(written));
    return folded;
}

API_AttributeIndex NameIndex::Find(const GS::UniString& name) const {
    const auto found = indices.find(KeyOf(name));
    return found == indices.end() ? 0 : found->second;
}

void NameIndex::Set(const GS::UniString& name, API_AttributeIndex index) {
    indices.insert_or_assign(KeyOf(name), index);
}

// Finds or creates the entry in one lookup. A new one holds 0, which Find reports as absent until
// the caller writes an index.
API_AttributeIndex& NameIndex::Slot(const GS::UniString& name) {
    return indices.try_emplace(KeyOf(name), 0).first->second;
}

void NameIndex::Reserve(std::size_t count) {
    indices.reserve(indices.size() + count);
}

// The entry may meanwhile belong to another attribute of the same name; the index check keeps that
// one.
void NameIndex::Remove(const GS::UniString& name, API_AttributeIndex index) {
    const auto found = indices.find(KeyOf(name));
    if (found != indices.end() && found->second == index)
        indices.erase(found);
}

} // namespace Bench
