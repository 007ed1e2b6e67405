// Attribute names to their indices without regard to case (Bench::FoldCase, as
// GS::UniString::IsEqualIgnoringCase compares), so that a project finds a name in constant time however
// many attributes it holds.
#pragma once

#include <ACAPI/ACAPI.hpp>
#include <GSRoot/UniString.hpp>

#include <cstddef>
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
    // The index stored under `name`, to be read and then written in place; 0, which Find reports as
    // nothing stored, when there was none. Folds the name once where Find and Set fold it twice.
    API_AttributeIndex& Slot(const GS::UniString& name);
    // Makes room for `count` more names, so that adding them does not grow the table step by step.
    void Reserve(std::size_t count);

private:
    // The key of a name: its case folding as bytes. A folding that is ASCII is its own bytes, which a
    // string of up to 15 keeps without allocating; any other is NonAsciiMark and its UTF-16 units' bytes, so
    // that two names share a key exactly when their foldings are equal.
    static std::string KeyOf(const GS::UniString& name);
    static std::string KeyOfFolding(const std::u16string& folded);
    static constexpr char NonAsciiMark = '\xFF'; // no byte of an ASCII key

    std::unordered_map<std::string, API_AttributeIndex> indices;
};

} // namespace Bench
