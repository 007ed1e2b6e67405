/*
 * Runs the modal dialog that stores the current layer states into a chosen combination. The
 * constructor fills the list and its matching array once, and both stay unchanged until the dialog
 * closes. A button click only posts a close request; the store runs when that request arrives, and
 * its result goes to CloseWhenDone.
 */
#include "LayerManagerDialog.hpp"

#include "Boundaries.hpp"
#include "CombinationList.hpp"
#include "ModalButtons.hpp"

namespace {

constexpr Int16 CombinationListItem = 3;

} // namespace

LayerManagerDialog::LayerManagerDialog(GSResModule resModule, GSResID resId)
    : DG::ModalDialog(resModule, resId, resModule), saveButton(*this, AcceptButtonItem),
      cancelButton(*this, CancelButtonItem), combinationList(*this, CombinationListItem) {
    Attach(*this);
    AttachToAllItems(*this);

    CombinationList::SetUpColumn(combinationList);
    combinationList.DeleteItem(CombinationList::AllRows);

    combinations = GetLayerCombinations();
    // Trimming comes before the rows are appended, so that each row has its element; the count
    // from before the trim is kept for the report.
    const UInt32 total = CombinationList::TrimToListable(combinations);
    CombinationList::AppendRows(combinationList, combinations);
    CombinationList::ReportUnlisted(combinations.GetSize(), total);
}

LayerManagerDialog::~LayerManagerDialog() {
    DetachFromAllItems(*this);
    Detach(*this);
}

void LayerManagerDialog::ButtonClicked(const DG::ButtonClickEvent& ev) noexcept {
    RunUserCommand([this, &ev] { PostCloseRequestForButton(*this, ev); });
}

// The work happens here, so that every failure can keep the dialog open with the user's selection.
void LayerManagerDialog::PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted) noexcept {
    // The callback returns false when no row is selected, the row is out of range or the store
    // fails, after the user has been told.
    CloseWhenDone(ev, accepted,
                  [this] { return CombinationList::StoreIntoSelectedRow(combinationList, combinations); });
}

void LayerManagerDialog::PanelOpened(const DG::PanelOpenEvent& /*ev*/) noexcept {
    RunUserCommand([this] { CombinationList::FitColumn(combinationList); });
}

void LayerManagerDialog::PanelResized(const DG::PanelResizeEvent& ev) noexcept {
    RunUserCommand([this, &ev] { MoveItemsBy(ev.GetHorizontalChange(), ev.GetVerticalChange()); });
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
    // The column is fitted last because it takes its width from the resized list: widening the
    // dialog by 20 widens list and column by 20.
    CombinationList::FitColumn(combinationList);
}
