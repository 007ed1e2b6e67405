/*
 * Keeps a list box and an array of combinations in step, so that a selected row can be turned back
 * into the combination to store into. A window sets up the column, trims its sorted array, appends
 * the rows and then reports what was left out. Storing relies on that order, since it finds the
 * combination by row position alone.
 */
#include "CombinationList.hpp"

#include "AddOnMain.hpp"
#include "Alerts.hpp"
#include "ResourceIds.hpp"

#include <RS/RS.hpp>

namespace CombinationList {

namespace {

constexpr Int16 LastRow = -1;
constexpr Int16 FirstRow = 1;

} // namespace

void SetUpColumn(DG::ListBox& list) {
    list.SetTabFieldCount(1);
    GS::UniString header;
    RSGetIndString_ParamAdapter(&header, ResourceIds::ListHeaderStrings, 1, ResourceModule);
    list.SetHeaderItemText(NameColumn, header);
}

void FitColumn(DG::ListBox& list) {
    const Int16 width = list.GetItemWidth();
    list.SetHeaderItemSize(NameColumn, width);
    list.SetTabFieldProperties(NameColumn, 0, width, DG::ListBox::Left, DG::ListBox::NoTruncate, false, true);
}

void AppendRows(DG::ListBox& list, const GS::Array<LayerCombination>& combinations) {
    for (const LayerCombination& combination : combinations) {
        list.AppendItem();
        // LastRow addresses the row just appended, so no row number has to be counted along.
        list.SetTabItemText(LastRow, NameColumn, combination.name);
    }
}

UInt32 TrimToListable(GS::Array<LayerCombination>& combinations) {
    const UInt32 total = combinations.GetSize();
    // Deleting from the end keeps the positions of the remaining elements; an array exactly at the
    // limit is left whole.
    while (combinations.GetSize() > static_cast<UInt32>(DG::ListBox::MaxItemCount))
        combinations.Delete(combinations.GetSize() - 1);
    return total;
}

void ReportUnlisted(UInt32 listed, UInt32 total) {
    if (listed < total)
        ShowAlertWithNumbers(AlertIds::NotAllListed, static_cast<Int32>(listed), static_cast<Int32>(total));
}

bool StoreIntoSelectedRow(const DG::ListBox& list, const GS::Array<LayerCombination>& combinations) {
    const Int16 row = list.GetSelectedItem(FirstRow);
    if (row == NoRow) {
        ShowAlert(AlertIds::NothingSelected);
        return false;
    }
    if (row < FirstRow || static_cast<UInt32>(row) > combinations.GetSize()) {
        ShowAlert(AlertIds::SelectionOutOfRange);
        return false;
    }
    // Rows count from 1 and elements from 0: row 3 stores into combinations[2].
    return ReportStoreResult(StoreLayerStates(combinations[static_cast<UInt32>(row - 1)].index));
}

} // namespace CombinationList
