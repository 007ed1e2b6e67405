// The last transcript lines of a child, in memory that parent and child share: the child appends, the parent
// reads once the child has ended. A line cut by the child's death is dropped.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace Validate {

class LineRing {
public:
    // The bytes a ring takes of the shared memory.
    static std::size_t Bytes();

    // A ring in `memory` (at least Bytes() long, aligned for 64-bit values), as it is there: zero-filled
    // memory is an empty ring.
    explicit LineRing(std::span<std::byte> memory);
    LineRing(const LineRing&) = delete;
    LineRing& operator=(const LineRing&) = delete;

    void Append(const std::string& line) noexcept;
    // The last `count` whole lines, oldest first.
    std::vector<std::string> Last(std::size_t count) const;

private:
    struct Shared;
    Shared* shared;
};

} // namespace Validate
