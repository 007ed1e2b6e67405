// Reading a file that may be a pipe or a device: at most one byte more than the caller takes, so that a
// stream without end (/dev/zero) ends as a file that is too large instead of filling the memory.
#pragma once

#include <cstddef>
#include <istream>
#include <string>

namespace Bench {

// Up to `maxBytes` + 1 bytes of `in`: more than `maxBytes` means the file is larger than the caller takes.
inline std::string ReadAtMost(std::istream& in, std::size_t maxBytes) {
    std::string text;
    char chunk[64 * 1024];
    while (text.size() <= maxBytes && in.read(chunk, sizeof chunk).gcount() > 0)
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (text.size() > maxBytes + 1)
        text.resize(maxBytes + 1);
    return text;
}

} // namespace Bench
