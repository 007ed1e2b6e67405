// Texts from a request quoted in the server's answers. A request may hold any bytes (a path of %FF, a Host
// header with 0xFF), and a JSON answer can only hold UTF-8: what an answer quotes is escaped first.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

namespace Server {

// `text` with each byte that is not part of UTF-8, and each control character, as "\xFF"; a backslash as
// "\\". Everything else is kept, umlauts and all.
std::string Printable(std::string_view text);

// Printable(text) in double quotes, a double quote in it as \".
std::string Quoted(std::string_view text);

// The value as JSON text. A byte that is not UTF-8, which should not be there, becomes U+FFFD rather than
// failing the answer.
std::string JsonText(const nlohmann::json& value);

} // namespace Server
