// A fault in a resource source: where it is and what is wrong. The compiler reports it as
// "file:line: message" and stops.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace rc {

class SourceError : public std::runtime_error {
public:
    SourceError(std::string file, int line, const std::string& message)
        : std::runtime_error(message), file(std::move(file)), line(line) {}

    std::string Where() const { return line > 0 ? file + ":" + std::to_string(line) : file; }

    std::string file;
    int line; // 0: the fault concerns the file as a whole
};

} // namespace rc
