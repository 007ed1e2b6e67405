/*
 * Reads the request bytes received so far and says whether they hold a whole request, need more or
 * must be refused. FrameRequest() checks in a fixed order: the size of the head, its end,
 * Transfer-Encoding, the Content-Length values, the size of the body, and last whether the body
 * has arrived. Nothing is kept between calls, so each one starts again from the first byte.
 */
#include "RequestFraming.hpp"

#include "Quoting.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <optional>

namespace Server {

namespace {

constexpr std::string_view HeadEnd = "\r\n\r\n";

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

Framing Refuse(int status, std::string error) {
    return Framing{Framing::State::Refused, 0, status, std::move(error)};
}

// The value of each header `name` in the head, in order.
template <class Each>
void ForEachHeader(std::string_view head, std::string_view name, Each&& each) {
    // Starting at the first line break skips the request line. With "POST / HTTP/1.1" it is at 15,
    // so the first header starts at 17; the loop ends when no text follows a line break.
    std::size_t at = head.find("\r\n");
    while (at != std::string_view::npos && at + 2 < head.size()) {
        const std::size_t start = at + 2;
        const std::size_t end = head.find("\r\n", start);
        const std::string_view line = head.substr(start, end - start);
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos && SameName(line.substr(0, colon), name))
            each(Trimmed(line.substr(colon + 1)));
        at = end;
    }
}

} // namespace

Framing FrameRequest(std::string_view received, const FramingLimits& limits) {
    const std::size_t headEnd = received.find(HeadEnd);
    // Without an end in sight the bytes so far count, so a head that never ends is refused too.
    const bool headTooLarge = headEnd == std::string_view::npos ? received.size() > limits.maxHead
                                                                : headEnd + HeadEnd.size() > limits.maxHead;
    if (headTooLarge)
        return Refuse(431,
                      "the request's head is larger than " + std::to_string(limits.maxHead / 1024) + " KiB");
    if (headEnd == std::string_view::npos)
        return {};
    // The last header's line break is kept, so each header line ends in one.
    const std::string_view head = received.substr(0, headEnd + 2);
    bool chunked = false;
    ForEachHeader(head, "Transfer-Encoding", [&](std::string_view) { chunked = true; });
    if (chunked)
        return Refuse(411, "this server takes no Transfer-Encoding: send the body with a Content-Length");
    std::optional<std::size_t> length;
    std::optional<Framing> refusal;
    ForEachHeader(head, "Content-Length", [&](std::string_view value) {
        const bool digits = !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) != 0;
        });
        // More digits than a size holds is more than any body this server takes.
        std::size_t number = std::numeric_limits<std::size_t>::max();
        // A value too large leaves `number` at the maximum, which the body limit below refuses
        // with 413; "12x" gives 12 here but fails the digit test.
        std::from_chars(value.data(), value.data() + value.size(), number);
        if (refusal)
            return;
        // Compared as numbers: 5 and 05 agree, 5 and 6 do not.
        if (!digits)
            refusal = Refuse(400, "Content-Length " + Quoted(value) + " is not a number of bytes");
        else if (length && *length != number)
            refusal = Refuse(400, "the request gives two Content-Lengths that differ");
        length = number;
    });
    if (refusal)
        return *refusal;
    const std::size_t body = length.value_or(0);
    if (body > limits.maxBody)
        return Refuse(413, "the body of " + std::to_string(body) + " bytes is larger than the " +
                               std::to_string(limits.maxBody / 1024) + " KiB this server takes");
    // With the head's end at 34 and 5 body bytes, this is 34 + 4 + 5 = 43; bytes received after
    // that are not part of the length.
    const std::size_t whole = headEnd + HeadEnd.size() + body;
    if (received.size() < whole)
        return {};
    return Framing{Framing::State::Complete, whole, 0, {}};
}

} // namespace Server
