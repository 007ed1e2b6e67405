// Attribute names to their indices without regard to case: two names are one when their full Unicode case
// foldings are equal, as GS::UniString::IsEqualIgnoringCase compares them. A map ordered by the foldings, so
// that a project finds a name among many without comparing it with each.
#pragma once

#include <ACAPI/ACAPI.hpp>
#include <GSRoot/UniString.hpp>

#include <map>
#include <string_view>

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
    // Orders names by their case foldings, code point by code point.
    struct FoldedLess {
        bool operator()(const GS::UniString& a, const GS::UniString& b) const;
    };

    std::map<GS::UniString, API_AttributeIndex, FoldedLess> indices;
};

} // namespace Bench
