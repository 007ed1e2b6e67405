/*
 * Checks the required Host header, then Origin when there is one, against the server's own address
 * and port, and gives the text of a refusal or nothing.
 */
#include "RequestGuard.hpp"

#include "Quoting.hpp"

#include <algorithm>
#include <cctype>

namespace Server {

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool IsOwnAddress(const std::string& hostAndPort, int port) {
    // The whole text must match, port included: for port 8080, LOCALHOST:8080 passes, while
    // localhost alone or localhost:80801 does not.
    const std::string lower = Lower(hostAndPort);
    const std::string suffix = ":" + std::to_string(port);
    return lower == "127.0.0.1" + suffix || lower == "localhost" + suffix;
}

} // namespace

std::optional<std::string> RequestRefusal(const std::string* host, const std::string* origin, int port) {
    const std::string own = "127.0.0.1:" + std::to_string(port);
    if (host == nullptr)
        return "the request has no Host header; this server answers only to " + own;
    if (!IsOwnAddress(*host, port))
        return "Host " + Quoted(*host) + " is not this server's address (" + own +
               "): open the address the server printed";
    if (origin != nullptr) {
        const std::string scheme = "http://";
        // The scheme test comes first, so substr() never starts past the end; an Origin of null
        // fails it.
        if (!Lower(*origin).starts_with(scheme) || !IsOwnAddress(origin->substr(scheme.size()), port))
            return "Origin " + Quoted(*origin) + " is not this server's page (http://" + own +
                   "): only the page it serves may use it";
    }
    return std::nullopt;
}

} // namespace Server
