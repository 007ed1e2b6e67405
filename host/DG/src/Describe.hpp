// How messages name items.
#pragma once

#include "ItemState.hpp"

#include <string>

namespace DG::detail {

// `item 1 (button "Speichern") of palette 31000 "Quillmere"`.
std::string ItemName(const ItemState& item);

} // namespace DG::detail
