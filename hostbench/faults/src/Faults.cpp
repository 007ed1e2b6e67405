/*
 * Decides, call by call, whether an operation is made to fail, and with which code and effect.
 * Each operation has its own running count of calls, at most one stretch of consecutive failing
 * calls, and a list of rules for single calls; both kinds are stored as absolute call numbers.
 * Arming checks a rule first and then turns its relative numbers into absolute ones. Take advances
 * the count and uses the rules up, while Describe and IsArmed only read them.
 */
#include <Bench/Faults.hpp>

#include <Bench/Error.hpp>
#include <Bench/HostCode.hpp>

#include <algorithm>

namespace Bench {

namespace {

std::string Calls(UInt64 count) {
    return std::to_string(count) + (count == 1 ? " call" : " calls");
}

// Throws for a rule that does not fit the operation. Arm and ArmCall run it before they touch any
// state, so a refused rule leaves the earlier ones in force.
void CheckEffect(Operation operation, const FaultRule& rule) {
    const std::string name = OperationName(operation);
    if (rule.codes.empty())
        throw Error("a fault of " + name + " needs a code");
    if (rule.always && rule.calls != 0)
        throw Error("a fault of " + name + " that hits every call takes no number of calls");
    switch (rule.effect) {
    case FaultEffect::NoWork:
    case FaultEffect::DoesItsWork:
        return;
    case FaultEffect::WritesIndex:
        if (operation != Operation::GetCurrentLayerCombination && operation != Operation::CreateAttribute)
            throw Error(name + " writes no index: only HostGetCurrentLayerCombination and "
                               "HostCreateAttribute do");
        return;
    case FaultEffect::DeliversFirst:
        if (operation != Operation::EnumerateAttributes)
            throw Error(name + " delivers no records: only HostEnumerateAttributes does");
        if (rule.value < 0)
            throw Error("a number of records delivered cannot be negative");
        return;
    }
}

std::string EffectText(FaultEffect effect, Int32 value) {
    switch (effect) {
    case FaultEffect::NoWork:
        return "";
    case FaultEffect::DoesItsWork:
        return ", after doing its work";
    case FaultEffect::WritesIndex:
        return ", writing index " + std::to_string(value);
    case FaultEffect::DeliversFirst:
        return ", after delivering " + std::to_string(value) + (value == 1 ? " record" : " records");
    }
    return "";
}

std::string CodesText(const std::vector<GSErrCode>& codes) {
    std::string text;
    for (const GSErrCode code : codes)
        text += (text.empty() ? "" : ", then ") + FormatHostCode(code);
    return text;
}

} // namespace

// Replaces the operation's stretch, even a partly used one, and leaves its single-call rules
// alone.
void Faults::Arm(Operation operation, const FaultRule& rule) {
    CheckEffect(operation, rule);
    Rules& own = rules[static_cast<std::size_t>(operation)];
    // Without a count the stretch lasts one call per code. CheckEffect has refused an empty list,
    // so this is at least 1.
    const UInt64 calls = rule.calls != 0 ? rule.calls : rule.codes.size();
    own.stretch =
        Stretch{true, rule.always, own.seen + rule.passFirst + 1, 0, rule.codes, rule.effect, rule.value};
    // With 4 calls seen, passFirst 2 and calls 3, first is 7 and last is 9. Take ignores last when
    // the rule is an always rule.
    own.stretch.last = own.stretch.first + calls - 1;
}

void Faults::ArmCall(Operation operation, UInt32 nth, const FaultRule& rule) {
    CheckEffect(operation, rule);
    const std::string name = OperationName(operation);
    if (nth == 0)
        throw Error("calls of " + name + " count from 1, the next one");
    if (rule.codes.size() != 1 || rule.passFirst != 0 || rule.calls > 1 || rule.always)
        throw Error("a fault of one call of " + name + " takes one code and no other calls");
    Rules& own = rules[static_cast<std::size_t>(operation)];
    const UInt64 call = own.seen + nth;
    // A newer rule for the same call replaces the older one, so a call number occurs only once in
    // the list.
    std::erase_if(own.singles, [call](const SingleCall& single) { return single.call == call; });
    own.singles.push_back(SingleCall{call, rule.codes.front(), rule.effect, rule.value});
    // Take looks only at the front of the list, so the earliest call has to stand there.
    std::sort(own.singles.begin(), own.singles.end(),
              [](const SingleCall& a, const SingleCall& b) { return a.call < b.call; });
}

void Faults::FailNext(Operation operation, GSErrCode code, UInt32 calls, UInt32 passFirst) {
    // Zero disarms the stretch here, because Arm would read it as one call per code and arm a
    // failure.
    if (calls == 0) {
        rules[static_cast<std::size_t>(operation)].stretch = Stretch{};
        return;
    }
    Arm(operation, FaultRule{{code}, passFirst, calls});
}

void Faults::FailAlways(Operation operation, GSErrCode code) {
    Arm(operation, FaultRule{{code}, 0, 0, true});
}

// Drops the rules but keeps the count of calls seen, which later rules are placed against.
void Faults::Clear(Operation operation) {
    Rules& own = rules[static_cast<std::size_t>(operation)];
    own.stretch = Stretch{};
    own.singles.clear();
}

void Faults::ClearAll() {
    for (Rules& each : rules) {
        each.stretch = Stretch{};
        each.singles.clear();
    }
}

bool Faults::IsArmed(Operation operation) const {
    const Rules& own = rules[static_cast<std::size_t>(operation)];
    return own.stretch.armed || !own.singles.empty();
}

std::string Faults::DescribeStretch(Operation operation, const Rules& own) const {
    const Stretch& stretch = own.stretch;
    std::string text = std::string(OperationName(operation)) + " fails with " + CodesText(stretch.codes);
    // Calls that still work before the stretch begins: first 7 with 4 seen gives 2. The comparison
    // keeps the unsigned subtraction from wrapping once the stretch has begun.
    const UInt64 passing = stretch.first > own.seen + 1 ? stretch.first - own.seen - 1 : 0;
    if (stretch.always) {
        text += stretch.codes.size() > 1 ? " on its next calls and every call after" : " on every call";
    } else {
        // Counts only the calls that are left: first 7, last 9 and 7 seen give 9 - 8 + 1 = 2.
        const UInt64 count = stretch.last - std::max(stretch.first, own.seen + 1) + 1;
        text += count == 1 ? " on its next call" : " on its next " + std::to_string(count) + " calls";
    }
    if (passing > 0)
        text += " after " + Calls(passing) + " that work";
    return text + EffectText(stretch.effect, stretch.value);
}

std::string Faults::Describe(Operation operation) const {
    const Rules& own = rules[static_cast<std::size_t>(operation)];
    std::string text = own.stretch.armed ? DescribeStretch(operation, own) : std::string();
    for (const SingleCall& single : own.singles) {
        // The stored number becomes a distance again: call 7 with 4 seen reads as call 3 from now.
        text += (text.empty() ? "" : "; ") + std::string(OperationName(operation)) + " fails with " +
                FormatHostCode(single.code) + " on call " + std::to_string(single.call - own.seen) +
                " from now" + EffectText(single.effect, single.value);
    }
    return text;
}

std::optional<Injection> Faults::Take(Operation operation) {
    Rules& own = rules[static_cast<std::size_t>(operation)];
    // The count advances even when nothing is armed, since every rule is placed relative to it.
    const UInt64 call = ++own.seen;
    Stretch& stretch = own.stretch;
    if (stretch.armed && !stretch.always && call > stretch.last)
        stretch = Stretch{}; // its last call went to a rule for that call alone
    // A single-call rule wins over the stretch, whose numbering runs on: the code it had for this
    // call is skipped, not postponed.
    if (!own.singles.empty() && own.singles.front().call == call) {
        const SingleCall single = own.singles.front();
        own.singles.erase(own.singles.begin());
        return Injection{single.code, single.effect, single.value};
    }
    if (!stretch.armed || call < stretch.first)
        return std::nullopt;
    const std::size_t turn = static_cast<std::size_t>(call - stretch.first);
    // The last code repeats when the stretch outlasts its list: codes A and B over calls 7 to 9
    // give A, B, B. The values are copied out before the stretch is reset below.
    const Injection injection{stretch.codes[std::min(turn, stretch.codes.size() - 1)], stretch.effect,
                              stretch.value};
    if (!stretch.always && call >= stretch.last)
        stretch = Stretch{};
    return injection;
}

} // namespace Bench
