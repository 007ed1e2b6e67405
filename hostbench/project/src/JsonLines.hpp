// Where the values of a JSON text stand, so that an error found while reading a parsed document can name its
// line: the line of a value by its field path ("layers[3].flags"). Also finds a key that an object holds
// twice, which a JSON parser would let pass silently.
//
// Nothing is kept per value: each question walks the text, in time that grows with the text (times its
// depth). They are asked when something is wrong.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Bench {

class JsonLines {
public:
    // `json` must be a well-formed JSON text, nested at most `maxDepth` deep, and outlive this object.
    JsonLines(std::string_view json, std::size_t maxDepth) : text(json), maxDepth(maxDepth) {}

    // The line (from 1) at which the value of `path` begins; for a path that is not there, the line of the
    // nearest enclosing value that is.
    int LineOf(const std::string& path) const;

    // The first key that some object holds twice: its path and the line of the second one.
    struct Duplicate {
        std::string path;
        int line;
    };
    std::optional<Duplicate> FirstDuplicate() const;

private:
    class Cursor;
    void FindDuplicate(Cursor& cursor, std::string& path, std::size_t depth,
                       std::optional<Duplicate>& duplicate) const;

    std::string_view text;
    std::size_t maxDepth;
};

// The path of member `key` of the value at `parent`, and of element `index`.
std::string MemberPath(const std::string& parent, std::string_view key);
std::string ElementPath(const std::string& parent, std::size_t index);

// The line (from 1) that holds byte `offset` of `text`.
int LineAt(std::string_view text, std::size_t offset);

} // namespace Bench
