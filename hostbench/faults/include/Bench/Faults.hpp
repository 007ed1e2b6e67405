// Fault injection: a host operation returns a chosen code instead of its own, on chosen calls.
//
// Each operation has one rule (Arm, FailNext, FailAlways: arming replaces it), which hits a stretch of its
// calls: the next ones, after letting some pass, or every call from then on; several codes are returned in
// turn. Beside it any number of rules for one call each (ArmCall: "the 3rd call from now"), which win over
// the operation's rule for their call. Calls are counted per operation from the host's start; a call the
// host refused for its phase is not counted.
//
// A call that a rule hits does nothing by default. It may instead do its work and still fail (a host
// service that writes its outputs and returns an error), write a chosen index, or, for an enumeration,
// deliver its first records and then stop with the code.
//
// Threads: the host's user-interface thread, like the host.
#pragma once

#include <Bench/Operation.hpp>
#include <GSRoot/Definitions.hpp>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace Bench {

// What a call that a rule hits does besides returning the rule's code.
enum class FaultEffect {
    NoWork,        // nothing at all (the default)
    DoesItsWork,   // its work as usual (outputs written, the project changed), then the code
    WritesIndex,   // nothing but writing `value` where it writes an index: the current combination's
                   // (HostGetCurrentLayerCombination) or the new attribute's (HostCreateAttribute)
    DeliversFirst, // an enumeration (HostEnumerateAttributes) calls back for its first `value` records, then
                   // stops with the code
};

struct FaultRule {
    std::vector<GSErrCode> codes; // one for each call it hits, in turn; the last one goes on for the rest
    UInt32 passFirst = 0;         // calls that work as usual before the first one hit
    UInt32 calls = 0;             // how many calls it hits; 0: one for each code
    bool always = false;          // every call from the first one hit on
    FaultEffect effect = FaultEffect::NoWork;
    Int32 value = 0; // the records delivered, or the index written
};

// What the host is to do with one call.
struct Injection {
    GSErrCode code = 0;
    FaultEffect effect = FaultEffect::NoWork;
    Int32 value = 0;
};

class Faults {
public:
    // Replaces the operation's rule. Throws Bench::Error for a rule that cannot be: no code, `always` with
    // `calls`, an effect the operation has no place for, a negative number of records.
    void Arm(Operation operation, const FaultRule& rule);
    // A rule for the `nth` call from now alone (1: the next one); it takes one code and neither passFirst,
    // calls nor always. It replaces a rule for the same call. Throws Bench::Error as Arm does, and for nth 0.
    void ArmCall(Operation operation, UInt32 nth, const FaultRule& rule);

    // The next `calls` calls of `operation`, after `passFirst` calls that work as usual, return `code`.
    // `calls` 0 withdraws the operation's rule.
    void FailNext(Operation operation, GSErrCode code, UInt32 calls = 1, UInt32 passFirst = 0);
    // Every call of `operation` returns `code` until Clear.
    void FailAlways(Operation operation, GSErrCode code);
    // Withdraws every rule of the operation (or of all), the rules for single calls too.
    void Clear(Operation operation);
    void ClearAll();

    bool IsArmed(Operation operation) const;
    // The rules in words, "HostModifyAttribute fails with 0x... on its next 2 calls", several joined by "; ";
    // "" when none is armed.
    std::string Describe(Operation operation) const;

    // Called by the host for each call it admits: what to do instead of the usual, or nothing. Counts the
    // call and uses the rules up.
    std::optional<Injection> Take(Operation operation);

private:
    // Calls are numbered from 1 per operation; `first` and `last` are such numbers.
    struct Stretch {
        bool armed = false;
        bool always = false;
        UInt64 first = 0;
        UInt64 last = 0; // unused when always
        std::vector<GSErrCode> codes;
        FaultEffect effect = FaultEffect::NoWork;
        Int32 value = 0;
    };
    struct SingleCall {
        UInt64 call = 0;
        GSErrCode code = 0;
        FaultEffect effect = FaultEffect::NoWork;
        Int32 value = 0;
    };
    struct Rules {
        UInt64 seen = 0; // calls counted so far
        Stretch stretch;
        std::vector<SingleCall> singles;
    };

    std::string DescribeStretch(Operation operation, const Rules& own) const;
    std::array<Rules, OperationCount> rules{};
};

} // namespace Bench
