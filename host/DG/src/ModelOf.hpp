// The model of an item, as the driver and the windows' Model() give it.
#pragma once

#include "ItemState.hpp"

#include <DG/WindowModel.hpp>

namespace DG::detail {

Driver::ItemModel ItemModelOf(const ItemState& item);

} // namespace DG::detail
