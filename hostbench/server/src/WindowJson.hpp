// The module's windows on screen as JSON for the page: each window's model (frame, items, a list's rows and
// selection, an alert's texts and buttons, in dialog units) and its picture, the toolkit's own SVG of that
// model, so the page shows the same drawing as the pictures of a storyboard. Each picture's ids begin with
// its own prefix ("w1-", "w2-", ... in the windows' order), so that the pictures can stand in one page.
#pragma once

#include <GSRoot/Definitions.hpp>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace Server {

// Pixels per dialog unit of the pictures in the page.
constexpr double PageScale = 1.5;

// Shown palettes, running modal dialogs and open alerts, oldest first; the last modal one is in front. Each
// has its "view", a text that changes whenever anything the window shows does: a request that names it
// tells the server which view the page acted on (CurrentView).
nlohmann::json WindowsJson();

// The view of window `id` on screen now, as WindowsJson gives it; nothing when it is not on screen.
std::optional<std::string> CurrentView(Int16 id);

// The window's picture as the page shows it, as PNG bytes; empty when no window of that id is on screen.
std::string WindowPng(Int16 id);

// How many modal dialogs and alerts wait for the user, one inside the other; while any does, every other
// window is behind it.
int ModalDepth();

} // namespace Server
