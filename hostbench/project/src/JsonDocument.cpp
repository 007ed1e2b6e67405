#include "JsonDocument.hpp"

#include <Bench/Abbreviated.hpp>

#include <utility>
#include <vector>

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

// Builds the document from the parser's events, holding the open arrays and objects on a stack of its own.
class DocumentBuilder final : public nlohmann::json_sax<Json> {
public:
    explicit DocumentBuilder(std::size_t maxDepth) : maxDepth(maxDepth) {}

    bool null() override { return Put(nullptr); }
    bool boolean(bool value) override { return Put(value); }
    bool number_integer(number_integer_t value) override { return Put(value); }
    bool number_unsigned(number_unsigned_t value) override { return Put(value); }
    bool number_float(number_float_t value, const string_t&) override { return Put(value); }
    bool string(string_t& value) override { return Put(std::move(value)); }
    bool binary(binary_t& value) override { return Put(Json::binary(std::move(value))); }

    bool start_object(std::size_t) override { return Open(Json::object()); }
    bool key(string_t& name) override {
        pendingKey = std::move(name);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(Json::array()); }
    bool end_array() override { return Close(); }

    bool parse_error(std::size_t position, const std::string& lastToken,
                     const Json::exception& error) override {
        problem = JsonProblem{position > 0 ? position - 1 : 0, ProblemOf(error, lastToken)};
        return false;
    }

    bool TooDeep() const { return tooDeep; }
    bool DuplicateKey() const { return duplicateKey; }
    std::optional<JsonProblem>& Problem() { return problem; }
    Json& Document() { return document; }

private:
    // Places a value in the innermost open array or object, or as the document; returns where it went.
    Json* Place(Json value) {
        if (open.empty()) {
            document = std::move(value);
            return &document;
        }
        Json& parent = *open.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        // The last of a key given twice wins; the caller reports the duplicate.
        auto& members = *parent.get_ptr<Json::object_t*>();
        const auto [member, added] = members.try_emplace(std::move(pendingKey));
        duplicateKey = duplicateKey || !added;
        member->second = std::move(value);
        return &member->second;
    }

    bool Put(Json value) {
        Place(std::move(value));
        return true;
    }

    bool Open(Json container) {
        if (open.size() == maxDepth) {
            tooDeep = true;
            return false;
        }
        // The open containers never move: elements are added only to the innermost one.
        open.push_back(Place(std::move(container)));
        return true;
    }

    bool Close() {
        open.pop_back();
        return true;
    }

    std::size_t maxDepth;
    Json document;
    std::vector<Json*> open;
    std::string pendingKey;
    bool tooDeep = false;
    bool duplicateKey = false;
    std::optional<JsonProblem> problem;
};

} // namespace

ParsedJson ParseJsonDocument(std::string_view text, std::size_t maxDepth) {
    DocumentBuilder builder(maxDepth);
    const bool parsed = Json::sax_parse(text.begin(), text.end(), &builder);
    ParsedJson result;
    if (builder.TooDeep()) {
        result.problem = JsonProblem{OffsetOfDepth(text, maxDepth + 1),
                                     "values are nested more than " + std::to_string(maxDepth) + " deep"};
    } else if (!parsed || builder.Problem()) {
        result.problem = builder.Problem().value_or(JsonProblem{text.size(), "the text is not JSON"});
    } else {
        result.document = std::move(builder.Document());
        result.duplicateKey = builder.DuplicateKey();
    }
    return result;
}

} // namespace Bench
