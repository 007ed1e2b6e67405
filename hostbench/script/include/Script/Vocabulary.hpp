// The fixed names a script may use for host result codes and host operations.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Script {

struct NamedCode {
    std::string_view name; // as a script writes it: "not-reserved"
    std::int32_t code;
};

// Every host code that has a name in scripts.
const std::vector<NamedCode>& HostCodeNames();
std::optional<std::int32_t> FindHostCode(std::string_view name);
// "0x81060132 (-2130312910)" for a failure, "0" for success.
std::string DescribeHostCode(std::int32_t code);

struct OperationName {
    std::string_view function; // the add-on's name for it: "HostGetAttribute"
    std::string_view slot;     // the service table's slot: "getAttribute"
};

// Every operation of the host's service table, in table order.
const std::vector<OperationName>& Operations();
// The function name for either spelling, without regard to case, or nothing.
std::optional<std::string_view> FindOperation(std::string_view name);

// The name of `word`'s closest match among `candidates` when it is a likely typo, else empty. The time it
// takes depends on the candidates' lengths, not on the word's.
std::string ClosestName(std::string_view word, const std::vector<std::string_view>& candidates);

} // namespace Script
