/*
 * Puts layer states and the differences between them into one line of text. DescribeStateChanges
 * walks two sorted lists together and passes each layer to a local function that counts it and, if
 * it changed, has DescribeChange word it. DescribeDifference serves both as the wording and as the
 * test for a change, so the two cannot disagree. The other two public functions describe one state
 * and sum up a whole list.
 */
#include <Bench/ChangeSummary.hpp>

#include <cstdio>
#include <optional>
#include <vector>

namespace Bench {

namespace {

constexpr std::size_t NamedLayersAtMost = 20;
constexpr GSFlags KnownFlags = API_LayerFlag_Hidden | API_LayerFlag_Locked | API_LayerFlag_Wireframe;

// A stored state may refer to a layer the project does not have, so the index stands in for the
// name.
std::string LayerName(const Project& project, API_AttributeIndex index) {
    if (const Layer* layer = project.FindLayer(index))
        return layer->name.ToUtf8();
    return "layer " + std::to_string(index);
}

// Four digits are the least it writes, not the most: 0x100 becomes 0x0100, and a wider value is
// not cut.
std::string Hex16(GSFlags bits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(bits));
    return text;
}

struct FlagWords {
    GSFlags bit;
    const char* off;
    const char* on;
};

// The order here is the order of the words in every text, and these bits must match KnownFlags: a
// bit in only one of the two would be named twice or not at all.
constexpr FlagWords FlagNames[] = {
    {API_LayerFlag_Hidden, "shown", "hidden"},
    {API_LayerFlag_Locked, "unlocked", "locked"},
    {API_LayerFlag_Wireframe, "solid", "wireframe"},
};

// "shown → hidden and group 2 → 5"; empty when nothing differs.
std::string DescribeDifference(const API_LayerStat& before, const API_LayerStat& after) {
    std::vector<std::string> parts;
    for (const FlagWords& flag : FlagNames) {
        const bool was = (before.flags & flag.bit) != 0;
        const bool is = (after.flags & flag.bit) != 0;
        if (was != is)
            parts.push_back(std::string(was ? flag.on : flag.off) + " → " + (is ? flag.on : flag.off));
    }
    // Bits without a word of their own are compared as one number, so a change in them still
    // counts as a change.
    const GSFlags otherBefore = before.flags & ~KnownFlags;
    const GSFlags otherAfter = after.flags & ~KnownFlags;
    if (otherBefore != otherAfter)
        parts.push_back("bits " + Hex16(otherBefore) + " → " + Hex16(otherAfter));
    if (before.intersectionGroup != after.intersectionGroup)
        parts.push_back("group " + std::to_string(before.intersectionGroup) + " → " +
                        std::to_string(after.intersectionGroup));
    // A change in filler alone also makes the text non-empty, and so makes the layer count as
    // changed.
    if (before.filler != after.filler)
        parts.push_back("filler " + std::to_string(before.filler) + " → " + std::to_string(after.filler));
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : " and ") + part;
    return text;
}

// At most one of `before` and `after` may be null, since a null `before` leads straight to reading
// `after`.
std::string DescribeChange(const Project& project, API_AttributeIndex layer, const API_LayerStat* before,
                           const API_LayerStat* after) {
    const std::string name = LayerName(project, layer);
    if (before == nullptr)
        return name + " now stored (" + DescribeState(*after) + ")";
    if (after == nullptr)
        return name + " no longer stored";
    return name + " " + DescribeDifference(*before, *after);
}

} // namespace

std::string DescribeState(const API_LayerStat& stat) {
    std::string text;
    for (const FlagWords& flag : FlagNames)
        text += std::string((stat.flags & flag.bit) != 0 ? flag.on : flag.off) + ", ";
    if ((stat.flags & ~KnownFlags) != 0)
        text += "bits " + Hex16(stat.flags & ~KnownFlags) + ", ";
    return text + "group " + std::to_string(stat.intersectionGroup);
}

std::string DescribeStateChanges(const Project& project, std::span<const LayerState> before,
                                 std::span<const LayerState> after) {
    std::vector<std::string> named;
    std::size_t changed = 0;
    std::size_t total = 0;
    // Every layer in either list raises the total, and only those that differ raise `changed`: 14
    // layers with 3 different ones give "3 of 14". A layer in just one list always counts as
    // changed.
    const auto note = [&](API_AttributeIndex layer, const API_LayerStat* was, const API_LayerStat* is) {
        ++total;
        if (was != nullptr && is != nullptr && DescribeDifference(*was, *is).empty())
            return;
        ++changed;
        // Past the limit layers are still counted but no longer worded, which keeps the line short
        // and lets the end of the text say how many were left out.
        if (named.size() < NamedLayersAtMost)
            named.push_back(DescribeChange(project, layer, was, is));
    };
    // Both are ascending by layer index: walk them side by side.
    std::size_t b = 0;
    std::size_t a = 0;
    while (b < before.size() || a < after.size()) {
        // The end checks come first so that neither list is read past its end. With layers 1 and 3
        // before and 2 and 3 after, this notes 1 as dropped, then 2 as added, then compares 3 with
        // 3. Lists that are not ascending would show one layer as both dropped and added.
        if (a == after.size() || (b < before.size() && before[b].layer < after[a].layer)) {
            note(before[b].layer, &before[b].stat, nullptr);
            ++b;
        } else if (b == before.size() || after[a].layer < before[b].layer) {
            note(after[a].layer, nullptr, &after[a].stat);
            ++a;
        } else {
            note(after[a].layer, &before[b].stat, &after[a].stat);
            ++a;
            ++b;
        }
    }
    if (changed == 0)
        return "no layer changes";
    std::string text = std::to_string(changed) + " of " + std::to_string(total) +
                       (changed == 1 ? " layers changes: " : " layers change: ");
    for (std::size_t i = 0; i < named.size(); ++i)
        text += (i == 0 ? "" : ", ") + named[i];
    // With 25 changed layers, 20 are named and this adds "and 5 more".
    if (changed > named.size())
        text += ", … and " + std::to_string(changed - named.size()) + " more";
    return text;
}

std::string DescribeStoredStates(const Project& project, std::span<const LayerState> states) {
    std::size_t hidden = 0;
    std::size_t locked = 0;
    std::size_t wireframe = 0;
    std::vector<std::string> unknown;
    for (const LayerState& state : states) {
        hidden += (state.stat.flags & API_LayerFlag_Hidden) != 0;
        locked += (state.stat.flags & API_LayerFlag_Locked) != 0;
        wireframe += (state.stat.flags & API_LayerFlag_Wireframe) != 0;
        // States whose layer the project lacks are still part of the counts above; their indices
        // are listed at the end as well.
        if (project.FindLayer(state.layer) == nullptr)
            unknown.push_back(std::to_string(state.layer));
    }
    std::string text = "stores " + std::to_string(states.size()) +
                       (states.size() == 1 ? " layer state: " : " layer states: ") + std::to_string(hidden) +
                       " hidden, " + std::to_string(locked) + " locked, " + std::to_string(wireframe) +
                       " wireframe";
    if (!unknown.empty()) {
        text += "; for no layer: ";
        for (std::size_t i = 0; i < unknown.size() && i < NamedLayersAtMost; ++i)
            text += (i == 0 ? "" : ", ") + unknown[i];
    }
    return text;
}

} // namespace Bench
