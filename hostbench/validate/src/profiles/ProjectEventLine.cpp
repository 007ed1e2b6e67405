/*
 * Translates a script line into the project events it makes the host send, in order; a line that
 * sends none gives an empty list.
 */
#include "ProjectEventLine.hpp"

#include <Bench/Events.hpp>

namespace Validate {

std::vector<API_NotifyEventID> EventsSentBy(const Script::Command& command) {
    if (command.verb == "project open")
        return {Bench::ProjectEvent_Close, Bench::ProjectEvent_Open};
    if (command.verb == "project close")
        return {Bench::ProjectEvent_Close};
    if (command.verb != "event" || !command.Has(0))
        return {};
    const Script::Arg& event = command.args[0];
    // A number is taken as it is, without a look at whether it is a known event; only a text has
    // to parse.
    if (event.IsNumber())
        return {static_cast<API_NotifyEventID>(event.number)};
    if (const std::optional<API_NotifyEventID> value = Bench::ParseProjectEvent(event.text))
        return {*value};
    return {};
}

} // namespace Validate
