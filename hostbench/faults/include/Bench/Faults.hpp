// Fault injection: a host operation returns a chosen code instead of doing its work, on its next call, on its
// next N calls (optionally after letting some calls pass first), or on every call until cleared. One rule per
// operation; arming replaces the rule in place.
#pragma once

#include <Bench/Operation.hpp>
#include <GSRoot/Definitions.hpp>

#include <array>
#include <optional>
#include <string>

namespace Bench {

class Faults {
public:
    // The next `calls` calls of `operation`, after `passFirst` calls that work as usual, return `code`.
    void FailNext(Operation operation, GSErrCode code, UInt32 calls = 1, UInt32 passFirst = 0);
    // Every call of `operation` returns `code` until Clear.
    void FailAlways(Operation operation, GSErrCode code);
    void Clear(Operation operation);
    void ClearAll();

    bool IsArmed(Operation operation) const;
    // The rule in words: "fails with 0x... on its next 2 calls", or "" when none is armed.
    std::string Describe(Operation operation) const;

    // Called by the host for each call: the code to return instead of doing the work, or nothing. Uses the
    // call up.
    std::optional<GSErrCode> Take(Operation operation);

private:
    struct Rule {
        bool armed = false;
        bool always = false;
        GSErrCode code = 0;
        UInt32 passFirst = 0;
        UInt32 remaining = 0;
    };
    std::array<Rule, OperationCount> rules{};
};

} // namespace Bench
