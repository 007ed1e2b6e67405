// Text views of windows and items, as the driver's Describe() gives them.
#pragma once

#include "ItemState.hpp"

#include <string>

namespace DG::detail {

// One line for the item ("  1 button  (70,220 80x20) "Speichern" enabled"), and for a list one more line per
// row, the selected row marked with ">"; each line ends in a line break.
std::string DescribeItem(const ItemState& item);

// `item 1 (button "Speichern") of palette 31000 "Quillmere"`: how messages name an item.
std::string ItemName(const ItemState& item);

} // namespace DG::detail
