// The page's requests that act, each turned into one line of the script language. The line is what the
// runner plays and what the saved script holds, so the page does nothing a script could not.
//
// Routes (POST, a JSON object as the body) and the line each gives:
//   menu          {"menu": 32500}                            menu "Quillmere"
//   event         {"event": "open-project"}                  event open-project
//   layer         {"layer": "Dach", "hidden": true, "locked": false, "wireframe": false, "group": 2}
//                                                            layer set "Dach" hidden unlocked solid group 2
//   current       {"combination": "Obergeschoss"} or null    current "Obergeschoss" / current none
//   shared        {"shared": true}                           shared on
//   reserve       {"combination": "Dach", "reserved": true}  reserve "Dach" / unreserve "Dach"
//   project/open  {"project": 2}                             project open "<the command line's second file>"
//   project/save  {}                                         project save "<the command line's --save file>"
//   user          {"action": "click", "window": 31000, "item": 1}      click "Speichern" in 31000
//                 {"action": "select" | "double-click", "window": 31000, "row": 2}
//                 {"action": "scroll", "window": 31000, "row": 3}            scroll 3 in 31000
//                 {"action": "type", "window": 31002, "text": "Tragwerk"}
//                 {"action": "resize", "window": 31000, "dh": 30, "dv": 40}
//                 {"action": "close", "window": 31000}
//                 {"action": "key", "key": "down"}                   key down (in the front window)
//                 {"action": "key", "key": "enter", "window": 31000} key enter in 31000
//                 {"action": "acknowledge", "button": 1}             ok
// A user request that names a window may give "view", the window's view as the state gave it, and one that
// names a row "text", the row's text as the page showed it: when the window or row no longer shows that, it
// is a StaleView (409) and nothing is played. Texts are quoted as the script language quotes them; no request
// names a file. A field that is missing, of the wrong type, out of range or unknown is an ApiError (400) that
// names it.
//
// Threads: the host's user-interface thread (the lines name menus, buttons and rows as the user sees them).
#pragma once

#include "PageContext.hpp"
#include "UiQueue.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace Server {

// The routes above, without the "/api/" in front.
const std::vector<std::string_view>& ActionRoutes();

// The script line for the request; throws ApiError.
std::string ActionLine(std::string_view route, const nlohmann::json& body, const PageContext& context);

// The line parsed into the command the runner plays; throws ApiError.
Script::Command CommandOf(const std::string& line);

} // namespace Server
