/*
 * Turns parsed commands back into script text, and lets the layer states of a command change or
 * check a flag word. Command::ToString asks each argument and option value for its own text; an
 * argument that holds states, texts, calls or another command builds its text from those in turn.
 * Nothing here alters a command.
 */
#include "Script/Command.hpp"

#include "Script/Lexer.hpp"

#include <cstdio>

namespace Script {

namespace {

std::string Hex(std::uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%X", static_cast<unsigned>(value));
    return buffer;
}

} // namespace

bool LayerStateWords::IsEmpty() const {
    return !hidden && !locked && !wireframe && !flags && setBits == 0 && clearBits == 0 && !group;
}

// A whole word given by flags replaces the old one first, so that the named states and the masks
// still count on top of it. Clearing comes last and wins over setting: word 0x1 with setBits 0x6
// and clearBits 0x2 gives 0x5.
std::uint32_t LayerStateWords::Apply(std::uint32_t word) const {
    constexpr std::uint32_t hiddenBit = 0x1, lockedBit = 0x2, wireframeBit = 0x4;
    if (flags)
        word = *flags;
    const auto put = [&word](std::optional<bool> on, std::uint32_t bit) {
        if (on)
            word = *on ? (word | bit) : (word & ~bit);
    };
    put(hidden, hiddenBit);
    put(locked, lockedBit);
    put(wireframe, wireframeBit);
    return (word | setBits) & ~clearBits;
}

// The states hold when applying them would change nothing. For hidden and unlocked, 0x1 stays 0x1
// and matches, while 0x3 becomes 0x1 and does not. The group lies outside the flag word, so it is
// compared on its own.
bool LayerStateWords::Matches(std::uint32_t word, std::int32_t actualGroup) const {
    if (group && *group != actualGroup)
        return false;
    return Apply(word) == word; // a whole flag word is in Apply's result already
}

std::string LayerStateWords::ToString() const {
    std::string out;
    const auto add = [&out](const std::string& piece) { out += (out.empty() ? "" : " ") + piece; };
    if (flags)
        add("flags " + Hex(*flags));
    if (hidden)
        add(*hidden ? "hidden" : "shown");
    if (locked)
        add(*locked ? "locked" : "unlocked");
    if (wireframe)
        add(*wireframe ? "wireframe" : "solid");
    if (setBits != 0)
        add("set " + Hex(setBits));
    if (clearBits != 0)
        add("clear " + Hex(clearBits));
    if (group)
        add("group " + std::to_string(*group));
    return out;
}

std::string Arg::ToString() const {
    switch (kind) {
    case Kind::Number:
        return std::to_string(number);
    case Kind::Text:
        return Quote(text);
    case Kind::Word:
        return text;
    case Kind::States:
        return states.ToString();
    case Kind::Texts: {
        std::string out;
        for (const std::string& each : texts)
            out += (out.empty() ? "" : " ") + Quote(each);
        return out;
    }
    case Kind::Command:
        return command ? command->ToString() : std::string();
    case Kind::Numbers: {
        std::string out;
        for (const std::int64_t each : numbers)
            out += (out.empty() ? "" : " ") + std::to_string(each);
        return out;
    }
    case Kind::Calls: {
        std::string out;
        for (const Call& each : calls)
            out += (out.empty() ? "" : " ") + each.operation +
                   (each.arguments ? " " + Quote(*each.arguments) : "");
        return out;
    }
    // A flag has no text of its own; Command::ToString skips the empty piece, so no double space
    // appears.
    case Kind::Flag:
        break;
    }
    return {};
}

// Null also when the keyword is there but has no value at this position. The pointer leads into
// the command's own options, so it must not outlive the command.
const Arg* Command::Option(const std::string& keyword, std::size_t position) const {
    const auto found = options.find(keyword);
    if (found == options.end() || position >= found->second.size())
        return nullptr;
    return &found->second[position];
}

std::string Command::ToString() const {
    std::string out = verb;
    const auto add = [&out](const std::string& piece) {
        if (!piece.empty())
            out += " " + piece;
    };
    for (const Arg& arg : args)
        add(arg.ToString());
    for (const auto& [keyword, values] : options) {
        add(keyword);
        for (const Arg& value : values)
            add(value.ToString());
    }
    return out;
}

} // namespace Script
