// Where a value stands in a document, as errors name it: "layers[3].flags". A reader passes one down for
// every value it reads, so a path costs nothing until an error spells it out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Bench {

class FieldPath {
public:
    // The document as a whole: "".
    FieldPath() = default;

    // A member or an element of the value at this path. The result refers to this path, which must outlive
    // it; `key` must outlive it too.
    FieldPath Member(std::string_view key) const { return FieldPath(this, false, key, 0); }
    FieldPath Element(std::size_t index) const { return FieldPath(this, true, {}, index); }

    std::string ToString() const;

private:
    FieldPath(const FieldPath* parent, bool isElement, std::string_view key, std::size_t index)
        : parent(parent), isElement(isElement), key(key), index(index) {}

    const FieldPath* parent = nullptr; // null for the document
    bool isElement = false;
    std::string_view key;  // of a member
    std::size_t index = 0; // of an element
};

} // namespace Bench
