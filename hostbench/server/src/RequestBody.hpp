// A request's JSON body, or a 400 that says where it goes wrong: the field whose value is not JSON (a text
// that is not UTF-8, a number too large for a number such as 1e400) and the parser's own words.
#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace Server {

// An empty body is the empty object. Throws ApiError (400).
nlohmann::json ParseBody(std::string_view body);

} // namespace Server
