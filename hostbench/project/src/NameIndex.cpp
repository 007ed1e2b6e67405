#include <Bench/CaseFolding.hpp>
#include <Bench/NameIndex.hpp>

#include <algorithm>
#include <cstring>

namespace Bench {

std::string NameIndex::KeyOf(const GS::UniString& name) {
    // Most names are ASCII, whose folding is its lower case: no need to ask the system.
    std::string key(name.GetLength(), '\0');
    const char16_t* const units = name.ToUStr();
    for (std::size_t at = 0; at < key.size(); ++at) {
        const char16_t unit = units[at];
        if (unit >= 0x80)
            return KeyOfFolding(FoldCase(units, name.GetLength()));
        key[at] = static_cast<char>(unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit);
    }
    return key;
}

std::string NameIndex::KeyOfFolding(const std::u16string& folded) {
    if (std::all_of(folded.begin(), folded.end(), [](char16_t unit) { return unit < 0x80; })) {
        std::string key(folded.size(), '\0');
        // Lower case, as the ASCII names' keys: a folding to upper case (Windows) meets them there.
        std::transform(folded.begin(), folded.end(), key.begin(), [](char16_t unit) {
            return static_cast<char>(unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit);
        });
        return key;
    }
    std::string key(1 + folded.size() * sizeof(char16_t), NonAsciiMark);
    std::memcpy(key.data() + 1, folded.data(), folded.size() * sizeof(char16_t));
    return key;
}

API_AttributeIndex NameIndex::Find(const GS::UniString& name) const {
    const auto found = indices.find(KeyOf(name));
    return found == indices.end() ? 0 : found->second;
}

void NameIndex::Set(const GS::UniString& name, API_AttributeIndex index) {
    indices.insert_or_assign(KeyOf(name), index);
}

API_AttributeIndex& NameIndex::Slot(const GS::UniString& name) {
    return indices.try_emplace(KeyOf(name), 0).first->second;
}

void NameIndex::Reserve(std::size_t count) {
    indices.reserve(indices.size() + count);
}

void NameIndex::Remove(const GS::UniString& name, API_AttributeIndex index) {
    const auto found = indices.find(KeyOf(name));
    if (found != indices.end() && found->second == index)
        indices.erase(found);
}

} // namespace Bench
