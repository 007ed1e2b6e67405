// A JSON text parsed into a document, or the place and reason it cannot be: a syntax error, a number out of
// range, or values nested deeper than allowed. Nothing the JSON library throws escapes.
//
// The document is compact: its values lie in one array, the elements or members of each array and object
// side by side, and its strings in one buffer, so that building and freeing it allocates a few times, not
// once a value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Bench {

struct JsonProblem {
    std::size_t offset; // the byte of the text at which it was found
    std::string problem;
};

class JsonDocument;

// Whether two short texts, such as keys, are equal: most differ in their length or their first byte, which
// this compares before calling on the library.
inline bool SameKey(std::string_view a, std::string_view b) {
    return a.size() == b.size() && (a.empty() || a.front() == b.front()) && a == b;
}

// A value of a document; valid while the document is.
class JsonValue {
public:
    bool IsNull() const { return node->kind == Kind::Null; }
    bool IsBoolean() const { return node->kind == Kind::Boolean; }
    // A number without fraction or exponent, within the range of std::int64_t or std::uint64_t.
    bool IsWholeNumber() const { return node->kind == Kind::Integer || node->kind == Kind::Unsigned; }
    // A whole number that is not negative.
    bool IsUnsigned() const { return node->kind == Kind::Unsigned; }
    bool IsString() const { return node->kind == Kind::String; }
    bool IsArray() const { return node->kind == Kind::Array; }
    bool IsObject() const { return node->kind == Kind::Object; }

    bool Boolean() const { return node->scalar != 0; }
    // A whole number; an unsigned one above the largest std::int64_t comes out wrapped.
    std::int64_t Integer() const { return static_cast<std::int64_t>(node->scalar); }
    std::uint64_t Unsigned() const { return node->scalar; }
    std::string_view String() const;

    // The elements of an array, or the members of an object in the order of the text; 0 for other values.
    std::size_t Size() const { return IsArray() || IsObject() ? node->span.length : 0; }
    JsonValue operator[](std::size_t position) const;
    // Of a member: its key.
    std::string_view Key() const;

private:
    friend class JsonDocument;
    friend class JsonDocumentBuilder;

    enum class Kind : std::uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };

    // A run of the document's strings or values.
    struct Span {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };

    struct Node {
        Kind kind = Kind::Null;
        Span key;                 // in the strings, of a member
        std::uint64_t scalar = 0; // a boolean or an integer's bits
        Span span;                // a string's text in the strings, a container's values in the values
    };

    JsonValue(const JsonDocument& document, const Node& node) : document(&document), node(&node) {}

    const JsonDocument* document;
    const Node* node;
};

class JsonDocument {
public:
    // The null document.
    JsonDocument();

    JsonValue Root() const { return {*this, nodes.back()}; }

private:
    friend class JsonValue;
    friend class JsonDocumentBuilder;

    std::vector<JsonValue::Node> nodes; // the root last
    std::string strings;
};

struct ParsedJson {
    JsonDocument document; // null when there is a problem
    std::optional<JsonProblem> problem;
    // An object of the text holds a key twice.
    bool duplicateKey = false;
};

// Arrays and objects may hold each other `maxDepth` deep: `[[1]]` is 2 deep. The parse takes memory and
// time in proportion to the text and never recurses. A text of more than 4 GB cannot be parsed.
ParsedJson ParseJsonDocument(std::string_view text, std::size_t maxDepth);

} // namespace Bench
