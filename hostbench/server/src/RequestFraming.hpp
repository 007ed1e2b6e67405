// Where an HTTP request that is still arriving ends, read from its head alone: after the blank line that ends
// the head and the Content-Length bytes of its body. The gate uses it to hand a worker only whole requests,
// and to refuse at once what no request of the page's looks like.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Server {

struct FramingLimits {
    std::size_t maxHead = 0; // the request line and the headers, with the blank line
    std::size_t maxBody = 0;
};

struct Framing {
    enum class State { Incomplete, Complete, Refused };
    State state = State::Incomplete;
    std::size_t length = 0; // Complete: the request's bytes, head and body
    int status = 0;         // Refused: 400, 411, 413 or 431
    std::string error;      // Refused: what is wrong, for the answer
};

// What the bytes received so far make of the request. A head larger than `maxHead` is 431; a Content-Length
// that is not a number of bytes (such as -1), or two that differ, 400; one larger than `maxBody` 413, without
// waiting for the body; a body in chunks (Transfer-Encoding) 411, since the page always says how long its
// bodies are. A request without Content-Length has no body.
Framing FrameRequest(std::string_view received, const FramingLimits& limits);

} // namespace Server
