/*
 * Keeps a child's latest transcript lines in a fixed block of shared memory. Append writes bytes
 * round the ring and then moves a running total; Last works out from that total which bytes are
 * still there and splits them into lines.
 */
#include "LineRing.hpp"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace Validate {

namespace {

constexpr std::size_t RingBytes = std::size_t{64} * 1024;

} // namespace

struct LineRing::Shared {
    // Never reduced to the ring's size: the remainder by RingBytes gives the place, and a total
    // above RingBytes tells that the ring has wrapped.
    std::uint64_t written; // bytes appended in all; the ring holds the last RingBytes of them
    char bytes[RingBytes];
};

std::size_t LineRing::Bytes() {
    return sizeof(Shared);
}

LineRing::LineRing(std::span<std::byte> memory) {
    if (memory.size() < sizeof(Shared))
        throw std::runtime_error("too little shared memory for the transcript's ring");
    shared = reinterpret_cast<Shared*>(memory.data());
}

void LineRing::Append(const std::string& line) noexcept {
    // A line of 32768 bytes or more is cut to its first 4096, so one line can never fill the ring
    // and push out all the others.
    const std::string_view text = line.size() < RingBytes / 2 ? line : std::string_view(line).substr(0, 4096);
    std::uint64_t at = shared->written;
    // A break inside the line becomes a space, since Last takes each '\n' as the end of a line.
    for (const char c : text)
        shared->bytes[at++ % RingBytes] = c == '\n' ? ' ' : c;
    shared->bytes[at++ % RingBytes] = '\n';
    // Stored after the bytes it counts, as Last reads only up to this total.
    shared->written = at;
}

std::vector<std::string> LineRing::Last(std::size_t count) const {
    const std::uint64_t end = shared->written;
    // With 70000 bytes written, reading starts at 4464 and covers the last 65536.
    const std::uint64_t begin = end > RingBytes ? end - RingBytes : 0;
    std::string text;
    text.reserve(static_cast<std::size_t>(end - begin));
    for (std::uint64_t at = begin; at < end; ++at)
        text.push_back(shared->bytes[at % RingBytes]);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Where the ring has wrapped, its first line is a tail: skip it.
    if (begin > 0) {
        const std::size_t firstBreak = text.find('\n');
        start = firstBreak == std::string::npos ? text.size() : firstBreak + 1;
    }
    while (start < text.size()) {
        const std::size_t stop = text.find('\n', start);
        if (stop == std::string::npos)
            break; // cut off by the child's end
        lines.push_back(text.substr(start, stop - start));
        start = stop + 1;
    }
    if (lines.size() > count)
        lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
    return lines;
}

} // namespace Validate
