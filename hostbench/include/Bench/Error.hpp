// The bench's own failure: something the person or script driving the host asked for cannot be done (no such
// layer, no module loaded, a malformed project file, ...). Its text is one line that the CLI prints as is.
#pragma once

#include <stdexcept>
#include <string>

namespace Bench {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& what) : std::runtime_error(what) {}
};

} // namespace Bench
