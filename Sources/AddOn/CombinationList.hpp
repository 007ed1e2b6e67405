// The list of layer combinations as the layer manager dialog and the palette both show it: one column under
// the header "Ebenenkombination", row n (counted from 1) showing element n-1 of the window's own copy of the
// catalogue. Each window keeps list and copy one to one; these functions serve both windows alike.
#pragma once

#include "LayerCombinationStore.hpp"

#include <DG/DG.hpp>

namespace CombinationList {

constexpr Int16 NameColumn = 1;
constexpr Int16 AllRows = 0; // DeleteItem: every row
constexpr Int16 NoRow = 0;   // SelectItem: none; GetSelectedItem: none selected

// One tab field, headed by string 1 of the list header strings.
void SetUpColumn(DG::ListBox& list);

// The single column spans the whole list: called when the window opens and after every resize.
void FitColumn(DG::ListBox& list);

// A row for each combination, in order, after the rows the list has.
void AppendRows(DG::ListBox& list, const GS::Array<LayerCombination>& combinations);

// A list holds at most DG::ListBox::MaxItemCount rows: of a longer catalogue only the first combinations are
// listed. Trims `combinations` to those, so that rows and copy stay one to one, and returns how many there
// were.
UInt32 TrimToListable(GS::Array<LayerCombination>& combinations);

// Tells the user that the list shows only the first `listed` of `total` combinations; nothing when it shows
// them all.
void ReportUnlisted(UInt32 listed, UInt32 total);

// Stores the current layer states into the combination of the selected row and tells the user of every
// failure: no row selected, a row beyond the combinations, a store the host refused. Returns whether the
// store succeeded.
bool StoreIntoSelectedRow(const DG::ListBox& list, const GS::Array<LayerCombination>& combinations);

} // namespace CombinationList
