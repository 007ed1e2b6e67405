// What the driver checks before it acts for the user: everything a real toolkit would not let a user do is
// refused with a message naming the window, the item and the reason.
#pragma once

#include "ItemState.hpp"
#include "PanelState.hpp"
#include "WindowState.hpp"

#include <string>

namespace DG::detail {

// The window `serial` names. `label` is what the locator knew of it: the window's name, or why it found none.
WindowState& ReachWindow(Int64 serial, const std::string& label);
PanelState& ReachPanel(Int64 serial, const std::string& label);
ItemState& ReachItem(PanelState& panel, Int16 number, const std::string& missing);

// Refused unless the user can act in `window` now: it is open, nothing modal is in front of it, and a
// palette processes events. `action` ("click", "resize", ...) goes into the message.
void CheckCanAct(const WindowState& window, const std::string& action);
// Refused unless `item` is of `kind` and enabled.
void CheckCanUse(const ItemState& item, Driver::ItemKind kind, const std::string& action);
// Refused unless `item` is a list.
void CheckIsList(const ItemState& item, const std::string& reading);
// Refused unless `row` is a row of the list `item`.
void CheckRow(const ItemState& item, Int16 row, const std::string& action);

} // namespace DG::detail
