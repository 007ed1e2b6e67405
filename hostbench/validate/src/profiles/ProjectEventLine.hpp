// The project event a script line sends: `event open-project`, `event 0x2`; `project open` sends the close
// and then the open event, `project close` the close event.
#pragma once

#include <ACAPI/ACAPI.hpp>
#include <Script/Command.hpp>

#include <vector>

namespace Validate {

// The events the line makes the host send, in order; none for any other line.
std::vector<API_NotifyEventID> EventsSentBy(const Script::Command& command);

} // namespace Validate
