/*
 * Parses a body once and, only when that fails, a second time to find out where. ParseBody() takes
 * the message from the first parse's exception and the place from FieldTracker. The second parse
 * drives that tracker event by event until it stops at the error.
 */
#include "RequestBody.hpp"

#include "Quoting.hpp"
#include "UiQueue.hpp"

#include <string>
#include <vector>

namespace Server {

namespace {

using nlohmann::json;

// Follows the parse to the place it fails: the names of the fields open there, outermost first.
class FieldTracker : public nlohmann::json_sax<json> {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override {
        // One entry for each open object or array; key() fills in the last one, which is then an
        // object's.
        fields.emplace_back();
        return true;
    }
    bool key(string_t& name) override {
        fields.back() = name;
        return true;
    }
    bool end_object() override {
        fields.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        // Stays empty, since an array's elements have no names; Where() leaves it out.
        fields.emplace_back();
        return true;
    }
    bool end_array() override {
        fields.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        // False ends the parse without an exception, with `fields` as they stood.
        return false;
    }

    // "field "menu": " where the parse failed inside a field's value, else nothing.
    std::string Where() const {
        // For {"a":{"b":1e400}} the entries are a and b, and the result is field "a"."b": with a
        // space after it.
        std::string path;
        for (const std::string& field : fields)
            if (!field.empty())
                path += (path.empty() ? "" : ".") + Quoted(field);
        return path.empty() ? "" : "field " + path + ": ";
    }

private:
    std::vector<std::string> fields;
};

} // namespace

json ParseBody(std::string_view body) {
    if (body.empty())
        return json::object();
    try {
        return json::parse(body);
    } catch (const json::exception& error) {
        FieldTracker tracker;
        json::sax_parse(body, &tracker);
        // The parser's words without its "[json.exception.parse_error.101] " in front.
        const std::string_view words = error.what();
        const std::size_t start =
            words.starts_with("[json.exception.") ? words.find("] ") : std::string_view::npos;
        // Printable, since the parser's words can quote the body's raw bytes.
        throw ApiError(400, tracker.Where() + "the body is not JSON: " +
                                Printable(start == std::string_view::npos ? words : words.substr(start + 2)));
    }
}

} // namespace Server
