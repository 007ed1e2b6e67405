#include <Bench/Faults.hpp>

#include <Bench/HostCode.hpp>

namespace Bench {

void Faults::FailNext(Operation operation, GSErrCode code, UInt32 calls, UInt32 passFirst) {
    rules[static_cast<std::size_t>(operation)] = Rule{calls > 0, false, code, passFirst, calls};
}

void Faults::FailAlways(Operation operation, GSErrCode code) {
    rules[static_cast<std::size_t>(operation)] = Rule{true, true, code, 0, 0};
}

void Faults::Clear(Operation operation) {
    rules[static_cast<std::size_t>(operation)] = Rule{};
}

void Faults::ClearAll() {
    rules.fill(Rule{});
}

bool Faults::IsArmed(Operation operation) const {
    return rules[static_cast<std::size_t>(operation)].armed;
}

std::string Faults::Describe(Operation operation) const {
    const Rule& rule = rules[static_cast<std::size_t>(operation)];
    if (!rule.armed)
        return "";
    std::string text = std::string(OperationName(operation)) + " fails with " + FormatHostCode(rule.code);
    if (rule.always)
        return text + " on every call";
    text += rule.remaining == 1 ? " on its next call"
                                : " on its next " + std::to_string(rule.remaining) + " calls";
    if (rule.passFirst > 0)
        text += " after " + std::to_string(rule.passFirst) + (rule.passFirst == 1 ? " call" : " calls") +
                " that work";
    return text;
}

std::optional<GSErrCode> Faults::Take(Operation operation) {
    Rule& rule = rules[static_cast<std::size_t>(operation)];
    if (!rule.armed)
        return std::nullopt;
    if (rule.always)
        return rule.code;
    if (rule.passFirst > 0) {
        --rule.passFirst;
        return std::nullopt;
    }
    const GSErrCode code = rule.code;
    if (--rule.remaining == 0)
        rule = Rule{};
    return code;
}

} // namespace Bench
