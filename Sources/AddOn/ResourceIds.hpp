// Identifiers of the add-on's own resources, and of the menu item that follows the palette's visibility.
#pragma once

#include <ACAPI/ACAPI.hpp>
#include <GSRoot/Definitions.hpp>

namespace ResourceIds {

// Dialog resources.
constexpr GSResID PaletteDialog = 31000;
constexpr GSResID LayerManagerDialog = 31001;
constexpr GSResID NewCombinationDialog = 31002;

// String lists.
constexpr GSResID ListHeaderStrings = 31031; // 1: the header of the combination column
constexpr GSResID AddOnInfoStrings = 32000;  // 1: name, 2: description with "%s" for the version

// Menus: one "STRS" resource each.
constexpr GSResID PaletteMenu = 32500;
constexpr GSResID SaveToLastUsedMenu = 32501;
constexpr GSResID LayerManagerMenu = 32502;

} // namespace ResourceIds

// The palette's menu item carries a check mark while the palette is shown.
constexpr API_MenuItemRef PaletteMenuItem{ResourceIds::PaletteMenu, 1};
constexpr GSFlags PaletteMenuShown = API_MenuItemChecked;
constexpr GSFlags PaletteMenuHidden = 0;
