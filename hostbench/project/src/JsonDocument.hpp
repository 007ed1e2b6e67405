// A JSON text parsed into a document, or the place and reason it cannot be: a syntax error, a number out of
// range, or values nested deeper than allowed. Nothing the JSON library throws escapes.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Bench {

struct JsonProblem {
    std::size_t offset; // the byte of the text at which it was found
    std::string problem;
};

// NOLINTNEXTLINE(bugprone-exception-escape): the library's destructor of a nested value may allocate
struct ParsedJson {
    nlohmann::json document; // null when there is a problem
    std::optional<JsonProblem> problem;
    // An object of the text holds a key twice; the document keeps the last value.
    bool duplicateKey = false;
};

// Arrays and objects may hold each other `maxDepth` deep: `[[1]]` is 2 deep. The parse takes memory and
// time in proportion to the text and never recurses.
ParsedJson ParseJsonDocument(std::string_view text, std::size_t maxDepth);

} // namespace Bench
