// Who may talk to the server: only pages it served itself and programs on this machine that name it by its
// own address. A page elsewhere whose name an attacker points at 127.0.0.1 (DNS rebinding) sends its own
// name as Host; a cross-site form or script sends its own Origin. Both are refused.
#pragma once

#include <optional>
#include <string>

namespace Server {

// Why the request is refused, or nothing when it may pass. `host` and `origin` are the headers' values, null
// when the request has none. Host must be 127.0.0.1:PORT or localhost:PORT (without regard to case); Origin,
// when given, http:// and one of those.
std::optional<std::string> RequestRefusal(const std::string* host, const std::string* origin, int port);

} // namespace Server
