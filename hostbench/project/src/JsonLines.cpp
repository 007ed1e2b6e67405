/*
 * Walks a JSON text again to tell on which line something stands. LineOf and FirstDuplicate each
 * start a new Cursor at the first value; it counts newlines as it passes white space, which
 * suffices because a JSON string cannot hold a raw newline. LineOf goes down one path segment per
 * turn and skips the values before it, while FindDuplicate recurses into arrays and objects.
 * MemberPath and ElementPath spell the kind of path that LineOf takes apart.
 */
#include "JsonLines.hpp"

#include <nlohmann/json.hpp>

#include <charconv>
#include <unordered_set>

namespace Bench {

// Each path is made for every value read, so each is made in one allocation.
std::string MemberPath(const std::string& parent, std::string_view key) {
    if (parent.empty())
        return std::string(key);
    std::string path;
    path.reserve(parent.size() + 1 + key.size());
    path.append(parent).append(1, '.').append(key);
    return path;
}

std::string ElementPath(const std::string& parent, std::size_t index) {
    // A 64-bit index has at most 20 digits, so to_chars cannot run out of room and its error goes
    // unchecked.
    char digits[24];
    char* const end = std::to_chars(digits, digits + sizeof digits, index).ptr;
    std::string path;
    path.reserve(parent.size() + 2 + static_cast<std::size_t>(end - digits));
    path.append(parent).append(1, '[').append(digits, static_cast<std::size_t>(end - digits)).append(1, ']');
    return path;
}

// Counts the newlines before the offset, so a newline belongs to the line it ends: in "a\nb",
// offset 1 gives 1 and offset 2 gives 2. An offset past the end gives the last line.
int LineAt(std::string_view text, std::size_t offset) {
    int line = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i)
        line += text[i] == '\n';
    return line;
}

// A reading position in a well-formed JSON text, and its line.
class JsonLines::Cursor {
public:
    explicit Cursor(std::string_view text) : text(text) { SkipSpace(); }

    bool AtEnd() const { return at >= text.size(); }
    char Peek() const { return AtEnd() ? '\0' : text[at]; }
    int Line() const { return line; }

    // Steps over one character and the white space after it.
    void Next() {
        ++at;
        SkipSpace();
    }

    // After the last member or element of an object or array: true while another one follows.
    bool MoreIn(char close) {
        // Works right after the opening bracket too: "[]" gives false at once. The closing bracket
        // is left for the caller to step over.
        if (Peek() == ',')
            Next();
        return !AtEnd() && Peek() != close;
    }

    // Reads a key and the colon after it.
    std::string Key() {
        std::string key = String();
        Next(); // ':'
        return key;
    }

    // Counts open brackets instead of recursing, so nesting costs no stack. For {"a":[1]} the
    // count goes 1, 2, 1, 0. A lone string or scalar ends after one pass, as continue jumps to the
    // loop's condition.
    void SkipValue() {
        std::size_t open = 0;
        do {
            const char c = Peek();
            if (c == '"') {
                String();
                continue;
            }
            if (c == '[' || c == '{')
                ++open;
            else if (c == ']' || c == '}')
                --open;
            else if (c != ',' && c != ':') {
                SkipScalar();
                continue;
            }
            Next();
        } while (open > 0 && !AtEnd());
    }

private:
    void SkipSpace() {
        while (at < text.size()) {
            const char c = text[at];
            if (c == '\n')
                ++line;
            else if (c != ' ' && c != '\t' && c != '\r')
                return;
            ++at;
        }
    }

    std::string String() {
        const std::size_t start = at;
        ++at; // the opening quote
        // An escape is stepped over as two characters, so the quote in \" does not end the string.
        while (at < text.size() && text[at] != '"')
            at += text[at] == '\\' ? 2 : 1;
        ++at; // the closing quote
        const std::string_view quoted = text.substr(start, std::min(at, text.size()) - start);
        SkipSpace();
        if (quoted.find('\\') == std::string_view::npos)
            return std::string(quoted.substr(1, quoted.size() - 2));
        // The parser decodes the escapes exactly as it did for the document.
        return nlohmann::json::parse(quoted).get<std::string>();
    }

    // Stops on the comma or bracket after the scalar, which MoreIn or SkipValue still has to see.
    void SkipScalar() {
        while (at < text.size()) {
            const char c = text[at];
            if (c == ',' || c == '}' || c == ']' || c == ' ' || c == '\t' || c == '\r' || c == '\n')
                break;
            ++at;
        }
        SkipSpace();
    }

    std::string_view text;
    std::size_t at = 0;
    int line = 1;
};

std::optional<JsonLines::Duplicate> JsonLines::FirstDuplicate() const {
    Cursor cursor(text);
    std::string path;
    std::optional<Duplicate> duplicate;
    if (!cursor.AtEnd())
        FindDuplicate(cursor, path, 0, duplicate);
    return duplicate;
}

// Enters with the cursor on a value and leaves it behind that value, unless a duplicate was found:
// then the calls unwind and the position no longer matters.
void JsonLines::FindDuplicate(Cursor& cursor, std::string& path, std::size_t depth,
                              std::optional<Duplicate>& duplicate) const {
    const char c = cursor.Peek();
    if ((c != '{' && c != '[') || depth >= maxDepth) {
        cursor.SkipValue();
        return;
    }
    const std::size_t parentLength = path.size();
    cursor.Next();
    if (c == '[') {
        for (std::size_t index = 0; !duplicate && cursor.MoreIn(']'); ++index) {
            path += "[" + std::to_string(index) + "]";
            FindDuplicate(cursor, path, depth + 1, duplicate);
            path.resize(parentLength);
        }
    } else {
        std::unordered_set<std::string> keys;
        while (!duplicate && cursor.MoreIn('}')) {
            // Taken before Key moves the cursor on to the value, which may stand on a later line.
            const int keyLine = cursor.Line();
            std::string key = cursor.Key();
            // The path copies the key before the set takes it over by move.
            path += (parentLength == 0 ? "" : ".") + key;
            if (!keys.insert(std::move(key)).second)
                duplicate = Duplicate{path, keyLine};
            FindDuplicate(cursor, path, depth + 1, duplicate);
            path.resize(parentLength);
        }
    }
    cursor.Next(); // the closing bracket
}

namespace {

// Takes the member `key` off the front of `path` ("layers[3].flags" starts with member "layers").
bool TakeMember(std::string_view& path, const std::string& key) {
    if (!path.starts_with(key))
        return false;
    const std::string_view after = path.substr(key.size());
    // Refuses a key that is only the start of a longer one: "layer" against "layers[3]" leaves an
    // 's'.
    if (!after.empty() && after[0] != '.' && after[0] != '[')
        return false;
    path = after.starts_with('.') ? after.substr(1) : after;
    return true;
}

// Takes "[N]" off the front of `path`.
std::optional<std::size_t> TakeElement(std::string_view& path) {
    if (!path.starts_with('['))
        return std::nullopt;
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(path.data() + 1, path.data() + path.size(), index);
    // The comparison with the end of the path comes first, so *end is read only inside it.
    if (error != std::errc() || end == path.data() + path.size() || *end != ']')
        return std::nullopt;
    path.remove_prefix(static_cast<std::size_t>(end - path.data()) + 1);
    if (path.starts_with('.'))
        path.remove_prefix(1);
    return index;
}

} // namespace

int JsonLines::LineOf(const std::string& path) const {
    Cursor cursor(text);
    std::string_view rest = path;
    while (!rest.empty()) {
        // Kept before stepping inside: this is the answer when the next segment is missing, its
        // index is out of range or the value is a scalar.
        const int here = cursor.Line();
        const char c = cursor.Peek();
        bool found = false;
        if (c == '{') {
            cursor.Next();
            while (!found && cursor.MoreIn('}')) {
                // On a match the cursor already stands on the member's value, and `rest` has
                // shrunk: "layers[3].flags" to "[3].flags", later to "flags" and "".
                found = TakeMember(rest, cursor.Key());
                if (!found)
                    cursor.SkipValue();
            }
        } else if (c == '[') {
            const std::optional<std::size_t> index = TakeElement(rest);
            cursor.Next();
            for (std::size_t i = 0; index && cursor.MoreIn(']'); ++i) {
                if (i == *index) {
                    found = true;
                    break;
                }
                cursor.SkipValue();
            }
        }
        if (!found)
            return here;
    }
    return cursor.Line();
}

} // namespace Bench
