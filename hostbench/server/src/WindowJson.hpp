// The module's windows on screen as JSON for the page: what the user sees of each (frame, items, a list's
// rows and selection, an alert's texts and buttons), back to front.
#pragma once

#include <nlohmann/json.hpp>

namespace Server {

// Shown palettes, running modal dialogs and open alerts, oldest first; the last modal one is in front.
nlohmann::json WindowsJson();

// How many modal dialogs and alerts wait for the user, one inside the other; while any does, every other
// window is behind it.
int ModalDepth();

} // namespace Server
