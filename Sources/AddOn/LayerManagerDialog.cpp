#include "LayerManagerDialog.hpp"

#include "AddOnMain.hpp"
#include "Alerts.hpp"
#include "Boundaries.hpp"
#include "ModalButtons.hpp"
#include "ResourceIds.hpp"

#include <RS/RS.hpp>

namespace {

constexpr Int16 CombinationListItem = 3;

constexpr Int16 NameColumn = 1;
constexpr Int16 LastRow = -1;
constexpr Int16 AllRows = 0;
constexpr Int16 NoRow = 0;

} // namespace

LayerManagerDialog::LayerManagerDialog(GSResModule resModule, GSResID resId)
    : DG::ModalDialog(resModule, resId, resModule), saveButton(*this, AcceptButtonItem),
      cancelButton(*this, CancelButtonItem), combinationList(*this, CombinationListItem) {
    Attach(*this);
    AttachToAllItems(*this);

    combinationList.SetTabFieldCount(1);
    GS::UniString header;
    RSGetIndString_ParamAdapter(&header, ResourceIds::ListHeaderStrings, 1, ResourceModule);
    combinationList.SetHeaderItemText(NameColumn, header);
    combinationList.DeleteItem(AllRows);

    combinations = GetLayerCombinations();
    FillList();
}

LayerManagerDialog::~LayerManagerDialog() {
    DetachFromAllItems(*this);
    Detach(*this);
}

// Row n shows entry n-1 of the combinations.
void LayerManagerDialog::FillList() {
    for (const LayerCombination& combination : combinations) {
        combinationList.AppendItem();
        combinationList.SetTabItemText(LastRow, NameColumn, combination.name);
    }
}

void LayerManagerDialog::ButtonClicked(const DG::ButtonClickEvent& ev) {
    RunUserCommand([this, &ev] { PostCloseRequestForButton(*this, ev); });
}

// The work happens here, so that every failure can keep the dialog open with the user's selection.
void LayerManagerDialog::PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted) {
    if (!ev.IsAccepted())
        return;
    bool stored = false;
    RunUserCommand([this, &stored] { stored = StoreIntoSelected(); });
    if (!stored)
        *accepted = false;
}

bool LayerManagerDialog::StoreIntoSelected() {
    const Int16 row = combinationList.GetSelectedItem(1);
    if (row == NoRow) {
        ShowAlert(AlertIds::NothingSelected);
        return false;
    }
    if (row < 0 || static_cast<UInt32>(row) > combinations.GetSize()) {
        ShowAlert(AlertIds::SelectionOutOfRange);
        return false;
    }
    return ReportStoreResult(StoreLayerStates(combinations[static_cast<UInt32>(row - 1)].index));
}

void LayerManagerDialog::PanelOpened(const DG::PanelOpenEvent& /*ev*/) {
    RunUserCommand([this] { FitColumn(); });
}

void LayerManagerDialog::PanelResized(const DG::PanelResizeEvent& ev) {
    RunUserCommand([this, &ev] { MoveItemsBy(ev.GetHorizontalChange(), ev.GetVerticalChange()); });
}

// The single column always spans the whole list.
void LayerManagerDialog::FitColumn() {
    const Int16 width = combinationList.GetItemWidth();
    combinationList.SetHeaderItemSize(NameColumn, width);
    combinationList.SetTabFieldProperties(NameColumn, 0, width, DG::ListBox::Left, DG::ListBox::NoTruncate,
                                          false, true);
}

// The buttons keep their distance from the right and bottom edges; the list grows with the dialog.
void LayerManagerDialog::MoveItemsBy(Int16 horizontal, Int16 vertical) {
    if (horizontal == 0 && vertical == 0)
        return;
    BeginMoveResizeItems();
    saveButton.Move(horizontal, vertical);
    cancelButton.Move(horizontal, vertical);
    combinationList.Resize(horizontal, vertical);
    EndMoveResizeItems();
    FitColumn();
}
