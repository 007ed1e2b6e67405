// Where each value of a JSON text stands: the line of every value by its field path ("layers[3].flags"), so
// that an error found while reading a parsed document can name its line. Also finds a key that an object
// holds twice, which a JSON parser would let pass silently.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Bench {

class JsonLines {
public:
    // `json` must be a well-formed JSON text.
    explicit JsonLines(std::string_view json);

    // The line (from 1) at which the value of `path` begins; for a path that is not there, the line of the
    // nearest enclosing value that is.
    int LineOf(const std::string& path) const;

    // The first key that some object holds twice: its path and the line of the second one.
    struct Duplicate {
        std::string path;
        int line;
    };
    const std::optional<Duplicate>& FirstDuplicate() const { return duplicate; }

private:
    void ScanValue(const std::string& path);
    void ScanObject(const std::string& path);
    void ScanArray(const std::string& path);
    std::string ScanString();
    void SkipSpace();
    void SkipScalar();

    std::string_view text;
    std::size_t position = 0;
    int line = 1;
    std::unordered_map<std::string, int> lines;
    std::optional<Duplicate> duplicate;
};

// The path of member `key` of the value at `parent`, and of element `index`.
std::string MemberPath(const std::string& parent, const std::string& key);
std::string ElementPath(const std::string& parent, std::size_t index);

// The line (from 1) that holds byte `offset` of `text`.
int LineAt(std::string_view text, std::size_t offset);

} // namespace Bench
