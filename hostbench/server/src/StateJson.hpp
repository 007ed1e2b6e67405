// Everything the page shows, as JSON: the module, the host's menus, the project (layers, combinations with
// their stored states, the current one, shared or not), the projects the page may open, the windows, the
// transcript from a given line and the change summaries of every write.
#pragma once

#include "PageContext.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>

namespace Server {

nlohmann::json StateJson(const PageContext& context, std::size_t transcriptFrom);

// A layer state as the page shows it: hidden, locked, wireframe, group and the whole flag word.
nlohmann::json LayerStateJson(UInt32 flags, Int32 group);

} // namespace Server
