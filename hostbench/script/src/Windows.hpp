// Finding the window, item and row a command names.
#pragma once

#include "Script/Command.hpp"

#include <DG/Driver.hpp>

#include <string>

namespace Script {

// The window of the command's "in" option, else the one the user acts in.
DG::Driver::WindowRef TargetWindow(const Command& command);
// TargetWindow, or Failure "no window to <purpose>: none is open" (or "no such window").
DG::Driver::WindowRef ExistingTargetWindow(const Command& command, const std::string& purpose);
// "modal 31001 \"Quillmere\"", or "no window".
std::string WindowName(const DG::Driver::WindowRef& window);
// For a script that ended while a modal window or alert waited: the user actions that would close it,
// "`ok` (\"OK\") or `acknowledge 2` (\"Abbrechen\") would close it".
std::string WhatWouldClose(const DG::Driver::WindowRef& window);
// An item by number or by its text.
DG::Driver::ItemRef FindItem(const DG::Driver::WindowRef& window, const Arg& item);
// A row of the window's list by number, or by its text (Refused when no row shows it).
Int16 FindRow(const DG::Driver::WindowRef& window, const Arg& row);

} // namespace Script
