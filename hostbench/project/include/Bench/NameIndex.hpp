// Attribute names to their indices without regard to case (full Unicode case folding, as
// GS::UniString::IsEqualIgnoringCase compares), so that a project finds a name in constant time however
// many attributes it holds.
#pragma once

#include <ACAPI/ACAPI.hpp>
#include <GSRoot/UniString.hpp>

#include <string>
#include <unordered_map>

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
    static std::u16string Folded(const GS::UniString& name);
    static std::u16string FoldedByIcu(const GS::UniString& name);

    std::unordered_map<std::u16string, API_AttributeIndex> indices;
};

} // namespace Bench
