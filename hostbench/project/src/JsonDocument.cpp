/*
 * Parses JSON text into a document that keeps its values in one flat node array and its keys and
 * strings in one shared string. ParseJsonDocument has the nlohmann SAX parser call
 * JsonDocumentBuilder, where a handler that returns false stops the parse. Nodes refer to their
 * text and their children by offset and length, and JsonValue resolves these against the document.
 * Malformed text and too deep nesting come back as a problem in the result.
 */
#include "JsonDocument.hpp"

#include <Bench/Abbreviated.hpp>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <utility>

namespace Bench {

namespace {

using Json = nlohmann::json;

// The library's message without its "[json.exception.parse_error.101] parse error at line 3, column 5: "
// prefix, which counts differently from the lines that errors name.
std::string ProblemOf(const Json::exception& error, const std::string& lastToken) {
    if (error.id == 406) // a number the parser cannot hold
        return "the number " + Abbreviated(lastToken) + " is out of range";
    const std::string what = error.what();
    // The problem starts after the first ": " that follows the column number. A message without a
    // column loses only its bracketed prefix, and one without brackets is kept whole.
    const std::size_t column = what.find("column ");
    const std::size_t colon = column == std::string::npos ? std::string::npos : what.find(": ", column);
    if (colon != std::string::npos)
        return what.substr(colon + 2);
    const std::size_t bracket = what.find("] ");
    return bracket == std::string::npos ? what : what.substr(bracket + 2);
}

// The byte at which an array or object opens `depth` deep. The text before it must be well-formed, as it is
// when the parser stopped there.
std::size_t OffsetOfDepth(std::string_view text, std::size_t depth) {
    // Brackets inside strings do not count: in {"a[": [1]} depth 2 opens at byte 7, not at byte 3.
    std::size_t open = 0;
    bool inString = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (c == '\\')
                ++at;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++open == depth)
                return at;
        } else if (c == ']' || c == '}') {
            --open;
        }
    }
    return text.size();
}

} // namespace

std::string_view JsonValue::String() const {
    return std::string_view(document->strings).substr(node->span.offset, node->span.length);
}

// For an array or object the span counts nodes, not bytes. `position` must be below its length, as
// nothing here checks it.
JsonValue JsonValue::operator[](std::size_t position) const {
    return {*document, document->nodes[node->span.offset + position]};
}

std::string_view JsonValue::Key() const {
    return std::string_view(document->strings).substr(node->key.offset, node->key.length);
}

// Even an empty document has one node, as a parsed one has at least its root.
JsonDocument::JsonDocument() : nodes(1) {}

// Builds the document from the parser's events. The values of the open arrays and objects wait on a stack of
// their own; when one closes, its values move to the document side by side.
class JsonDocumentBuilder {
public:
    using Kind = JsonValue::Kind;
    using Node = JsonValue::Node;
    using Span = JsonValue::Span;

    explicit JsonDocumentBuilder(std::size_t maxDepth) : maxDepth(maxDepth) {}

    bool null() { return Put(Kind::Null, 0); }
    bool boolean(bool value) { return Put(Kind::Boolean, value ? 1 : 0); }
    // A negative number is kept as its 64-bit pattern, -1 as 2^64 - 1, and the kind tells it apart
    // from a large unsigned one.
    bool number_integer(Json::number_integer_t value) {
        return Put(Kind::Integer, static_cast<std::uint64_t>(value));
    }
    bool number_unsigned(Json::number_unsigned_t value) { return Put(Kind::Unsigned, value); }
    // Only the fact that it is a float is kept; the value is dropped.
    bool number_float(Json::number_float_t, const Json::string_t&) { return Put(Kind::Float, 0); }
    bool string(Json::string_t& value) { return Put(Kind::String, 0, Store(value)); }
    // Only binary formats have binary values; a JSON text never does.
    bool binary(Json::binary_t&) { return false; }

    bool start_object(std::size_t) { return Open(Kind::Object); }
    bool key(Json::string_t& name) {
        // The key arrives before its value and waits here until Put attaches it to the next node.
        pendingKey = Store(name);
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(Kind::Array); }
    bool end_array() { return Close(); }

    bool parse_error(std::size_t position, const std::string& lastToken, const Json::exception& error) {
        // The parser counts the bytes read including the offending one, so position 5 is offset 4;
        // 0 stays 0.
        problem = JsonProblem{position > 0 ? position - 1 : 0, ProblemOf(error, lastToken)};
        return false;
    }

    bool TooDeep() const { return tooDeep; }
    bool DuplicateKey() const { return duplicateKey; }
    std::optional<JsonProblem>& Problem() { return problem; }

    // The document once the parse has succeeded.
    JsonDocument Document() {
        JsonDocument built;
        built.nodes = std::move(nodes);
        // After a successful parse only the root is left on the stack. It goes in last, because
        // the spans already stored count from the front of the array.
        built.nodes.push_back(pending.front());
        built.strings = std::move(strings);
        return built;
    }

private:
    // Offsets fit in 32 bits because ParseJsonDocument refuses longer texts and decoded JSON
    // strings are never longer than their source.
    Span Store(const std::string& text) {
        const Span stored{static_cast<std::uint32_t>(strings.size()),
                          static_cast<std::uint32_t>(text.size())};
        strings += text;
        return stored;
    }

    bool Put(Kind kind, std::uint64_t scalar, Span span = {}) {
        // Taking the key also clears it, so that in {"a": [1]} the array gets "a" and the 1 inside
        // gets none.
        pending.push_back(Node{kind, std::exchange(pendingKey, {}), scalar, span});
        return true;
    }

    bool Open(Kind kind) {
        // With a limit of 32, the 33rd array or object open at once is refused.
        if (open.size() == maxDepth) {
            tooDeep = true;
            return false;
        }
        // This must come before Put, as the size now is the position the container's own node is
        // about to take.
        open.push_back(pending.size());
        return Put(kind, 0);
    }

    bool Close() {
        const std::size_t at = open.back();
        open.pop_back();
        const Span values{static_cast<std::uint32_t>(nodes.size()),
                          static_cast<std::uint32_t>(pending.size() - at - 1)};
        // For [1,[2,3]] the inner array closes first and puts 2 and 3 at offset 0; the outer one
        // then puts 1 and the inner array's node at offset 2. Nodes are only ever appended, so the
        // spans of inner containers stay right.
        nodes.insert(nodes.end(), pending.begin() + static_cast<std::ptrdiff_t>(at) + 1, pending.end());
        pending.resize(at + 1);
        pending[at].span = values;
        // A repeated key does not stop the parse; it is only recorded, and both members stay in
        // the document.
        if (pending[at].kind == Kind::Object && HoldsAKeyTwice(values))
            duplicateKey = true;
        return true;
    }

    std::string_view KeyOf(const Node& member) const {
        return std::string_view(strings).substr(member.key.offset, member.key.length);
    }

    // Objects mostly have a few members, which are compared pairwise without allocating; many are sorted.
    bool HoldsAKeyTwice(Span members) const {
        const auto first = nodes.begin() + members.offset;
        const auto last = first + members.length;
        // Eight members take at most 28 comparisons.
        if (members.length <= 8) {
            for (auto member = first; member != last; ++member) {
                for (auto other = member + 1; other != last; ++other) {
                    if (SameKey(KeyOf(*member), KeyOf(*other)))
                        return true;
                }
            }
            return false;
        }
        std::vector<std::string_view> keys;
        keys.reserve(members.length);
        for (auto member = first; member != last; ++member)
            keys.push_back(KeyOf(*member));
        std::sort(keys.begin(), keys.end());
        return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
    }

    std::size_t maxDepth;
    std::vector<Node> nodes;
    std::vector<Node> pending;
    std::vector<std::size_t> open; // where each open array or object stands in `pending`
    std::string strings;
    Span pendingKey;
    bool tooDeep = false;
    bool duplicateKey = false;
    std::optional<JsonProblem> problem;
};

ParsedJson ParseJsonDocument(std::string_view text, std::size_t maxDepth) {
    ParsedJson result;
    // Spans hold 32-bit offsets and lengths, which a longer text could overflow.
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
        result.problem = JsonProblem{0, "the text has more than 4 GB"};
        return result;
    }
    JsonDocumentBuilder builder(maxDepth);
    const bool parsed = Json::sax_parse(text.begin(), text.end(), &builder);
    // This is asked first because Open stops the parse without recording a problem, and the
    // general message below would hide the reason. The builder does not know the place, so the
    // text is scanned again for it.
    if (builder.TooDeep()) {
        result.problem = JsonProblem{OffsetOfDepth(text, maxDepth + 1),
                                     "values are nested more than " + std::to_string(maxDepth) + " deep"};
    } else if (!parsed || builder.Problem()) {
        result.problem = builder.Problem().value_or(JsonProblem{text.size(), "the text is not JSON"});
    } else {
        result.document = builder.Document();
        result.duplicateKey = builder.DuplicateKey();
    }
    return result;
}

} // namespace Bench
