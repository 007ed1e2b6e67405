// Attribute names to their indices without regard to case: two names are one when their case foldings
// (Bench::FoldCase) are equal, as GS::UniString::IsEqualIgnoringCase compares them on the same system. A map
// keyed by the foldings, so that a project finds a name among many without comparing it with each.
#pragma once

#include <ACAPI/ACAPI.hpp>
#include <GSRoot/UniString.hpp>

#include <map>
#include <string>

namespace Bench {

class NameIndex {
public:
    // The index stored under `name`, or 0.
    API_AttributeIndex Find(const GS::UniString& name) const;
    // Stores `index` under `name`, replacing what was stored under it.
    void Set(const GS::UniString& name, API_AttributeIndex index);
    // Forgets `name` when it is stored with `index`.
    void Remove(const GS::UniString& name, API_AttributeIndex index);

private:
    static std::u16string KeyOf(const GS::UniString& name);

    std::map<std::u16string, API_AttributeIndex> indices;
};

} // namespace Bench
