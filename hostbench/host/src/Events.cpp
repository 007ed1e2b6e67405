/*
 * Maps project event numbers to short names and back, and formats them for display. The lookups
 * share one constant table and scan it from the front. Text that matches no name is then read as a
 * number, so an event outside the table can still be given; formatting shows such an event as hex
 * alone.
 */
#include <Bench/Events.hpp>

#include <array>
#include <charconv>
#include <cstdio>

namespace Bench {

namespace {

constexpr std::array<NamedProjectEvent, 8> Events = {{
    {ProjectEvent_New, "new-project", "a new, empty project was started"},
    {ProjectEvent_Open, "open-project", "a project was opened"},
    {ProjectEvent_Save, "save-project", "the project was saved"},
    {ProjectEvent_Quit, "quit", "the host is quitting"},
    {ProjectEvent_Close, "close-project", "the project is being closed"},
    {ProjectEvent_SharedProjectChange, "shared-project-change",
     "changes from the other members of a shared project arrived"},
    {ProjectEvent_AttributeChanged, "attribute-changed", "attributes were changed by the user"},
    {ProjectEvent_LayerCombinationChanged, "layer-combination-changed",
     "the user made another layer combination current"},
}};

std::optional<API_NotifyEventID> ParseNumber(std::string_view text) {
    int base = 10;
    // from_chars accepts no "0x" prefix, so it is cut off here. A bare "0x" is too short for this
    // branch: it is read in base 10, stops at the "x" and is rejected below.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    API_NotifyEventID value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole text must be used up: "0x10" gives 16, while "12a" stops at the "a" and gives
    // nothing, as does a number too large for the type.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::span<const NamedProjectEvent> NamedProjectEvents() {
    return Events;
}

const char* ProjectEventName(API_NotifyEventID value) {
    for (const NamedProjectEvent& event : Events) {
        if (event.value == value)
            return event.name;
    }
    return nullptr;
}

std::optional<API_NotifyEventID> ParseProjectEvent(std::string_view text) {
    for (const NamedProjectEvent& event : Events) {
        if (text == event.name)
            return event.value;
    }
    return ParseNumber(text);
}

std::string FormatProjectEvent(API_NotifyEventID value) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(value));
    const char* name = ProjectEventName(value);
    return name != nullptr ? std::string(hex) + " " + name : std::string(hex);
}

} // namespace Bench
