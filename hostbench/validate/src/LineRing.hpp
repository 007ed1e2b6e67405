// The last transcript lines of a child, in memory that parent and child share: the child appends, the parent
// reads once the child has ended. A line cut by the child's death is dropped.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Validate {

class LineRing {
public:
    // Maps the shared memory; throws std::runtime_error when it cannot.
    LineRing();
    ~LineRing();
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
