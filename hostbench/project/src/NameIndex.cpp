/*
 * Maps names to attribute indices under a folded key, so names that fold alike share one entry and
 * the last Set wins.
 */
#include <Bench/CaseFolding.hpp>
#include <Bench/NameIndex.hpp>

namespace Bench {

std::u16string NameIndex::KeyOf(const GS::UniString& name) {
    return FoldCase(name.ToUStr(), name.GetLength());
}

API_AttributeIndex NameIndex::Find(const GS::UniString& name) const {
    const auto found = indices.find(KeyOf(name));
    return found == indices.end() ? 0 : found->second;
}

void NameIndex::Set(const GS::UniString& name, API_AttributeIndex index) {
    indices.insert_or_assign(KeyOf(name), index);
}

void NameIndex::Remove(const GS::UniString& name, API_AttributeIndex index) {
    const auto found = indices.find(KeyOf(name));
    // A namesake set later may own the entry by now; then it stays.
    if (found != indices.end() && found->second == index)
        indices.erase(found);
}

} // namespace Bench
