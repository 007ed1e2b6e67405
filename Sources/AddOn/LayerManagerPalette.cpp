#include "LayerManagerPalette.hpp"

#include "AddOnMain.hpp"
#include "Alerts.hpp"
#include "AttributeRecords.hpp"
#include "Boundaries.hpp"
#include "CombinationList.hpp"
#include "Errors.hpp"
#include "NewLayerCombinationDialog.hpp"
#include "ResourceIds.hpp"

#include <ACAPI/ACAPI.hpp>

#include <utility>

namespace {

constexpr Int16 SaveButtonItem = 1;
constexpr Int16 CombinationListItem = 2;
constexpr Int16 NewButtonItem = 3;

// What the palette passes when it shows itself: in front of the host's other windows.
constexpr Int16 PaletteShowReference = -32768;

// Remembered together with the index 0; it can match no row, since rows belong to positive indices.
constexpr const char* NoLastUsedName = "Custom";

// Equal when both hold the same combinations in the same places: the same index and an equal name at
// every position.
bool SameInOrder(const GS::Array<LayerCombination>& a, const GS::Array<LayerCombination>& b) {
    if (a.GetSize() != b.GetSize())
        return false;
    for (UInt32 i = 0; i < a.GetSize(); ++i) {
        if (a[i].index != b[i].index || !(a[i].name == b[i].name))
            return false;
    }
    return true;
}

} // namespace

LayerManagerPalette::LayerManagerPalette()
    : DG::Palette(ResourceModule, ResourceIds::PaletteDialog, ResourceModule, PaletteGuid),
      saveButton(*this, SaveButtonItem), combinationList(*this, CombinationListItem),
      newButton(*this, NewButtonItem), lastUsedIndex(0) {
    // Without its resource the palette would be an empty shell that the user could never see.
    if (GetId() == 0)
        throw PaletteError();

    Attach(*this);
    AttachToAllItems(*this);
    BeginEventProcessing();

    CombinationList::SetUpColumn(combinationList);
    // Nothing modal may be shown from here: while an alert waits the host goes on calling in, and a call
    // that asks for the palette then would meet one half built. The palette tells of what it could not
    // list once it exists (TellOfUnlistedCombinations).
    unlistedTotal = RebuildIfChanged();
}

LayerManagerPalette::~LayerManagerPalette() {
    EndEventProcessing();
    DetachFromAllItems(*this);
    Detach(*this);
}

void LayerManagerPalette::RefreshList() {
    // The rebuild first: the alert tells how many rows the list holds after it.
    const UInt32 total = RebuildIfChanged();
    CombinationList::ReportUnlisted(combinations.GetSize(), total);
}

// The catalogue comes sorted; an unchanged one leaves list, selection and scroll position alone. Returns
// how many combinations the project holds when a rebuild could not list them all, else 0.
UInt32 LayerManagerPalette::RebuildIfChanged() {
    GS::Array<LayerCombination> catalogue = GetLayerCombinations();
    const UInt32 total = CombinationList::TrimToListable(catalogue);
    if (SameInOrder(catalogue, combinations))
        return 0;

    ClearList();
    combinations = std::move(catalogue);
    FillRows();
    return total > combinations.GetSize() ? total : 0;
}

void LayerManagerPalette::TellOfUnlistedCombinations() {
    CombinationList::ReportUnlisted(combinations.GetSize(), std::exchange(unlistedTotal, 0));
}

void LayerManagerPalette::FillRows() {
    try {
        CombinationList::AppendRows(combinationList, combinations);
    } catch (...) {
        // Rows and combinations must match one to one: rather none of either than a list that stores into
        // the wrong combination.
        ClearList();
        throw;
    }
}

// The copy goes first, then the rows. A row left without its combination stores nothing: the save checks
// the selected row against the copy.
void LayerManagerPalette::ClearList() {
    combinations.Clear();
    combinationList.DeleteItem(CombinationList::AllRows);
}

// ---------------------------------------------------------------------------------------------------------
// The last-used combination

void LayerManagerPalette::ResetLastUsed() {
    lastUsedIndex = 0;
    lastUsedName = NoLastUsedName;
}

void LayerManagerPalette::TrackCurrentCombination() {
    API_AttributeIndex current = 0;
    const GSErrCode result = HostGetCurrentLayerCombination(&current);

    // A host that cannot say which combination is current may have moved on from the last-used one: a save
    // into it could overwrite a combination that is no longer the last current. Forgotten, it makes the next
    // save tell the user instead. A successful answer of none current keeps it.
    if (result != NoError && current <= 0)
        ResetLastUsed();
    else if (current > 0 && current != lastUsedIndex)
        TakeOverLastUsed(current);
    SelectLastUsedRow();
}

// The index is taken over even when its name cannot be read; the row selection then does not happen.
void LayerManagerPalette::TakeOverLastUsed(API_AttributeIndex current) {
    lastUsedIndex = current;
    API_Attribute combination = ZeroedAttribute(API_LayerCombID);
    combination.header.index = lastUsedIndex;
    combination.header.uniStringNamePtr = &lastUsedName;
    if (HostGetAttribute(&combination) != NoError)
        throw PaletteError();
}

void LayerManagerPalette::SelectLastUsedRow() {
    for (UInt32 position = 0; position < combinations.GetSize(); ++position) {
        const LayerCombination& combination = combinations[position];
        if (combination.index == lastUsedIndex && combination.name == lastUsedName) {
            combinationList.SelectItem(static_cast<Int16>(position + 1));
            return;
        }
    }
    combinationList.SelectItem(CombinationList::NoRow);
}

void LayerManagerPalette::SaveToLastUsed() {
    if (lastUsedIndex > 0)
        ReportStoreResult(StoreLayerStates(lastUsedIndex));
    else
        ShowAlert(AlertIds::NoLastUsedCombination);
}

// ---------------------------------------------------------------------------------------------------------
// Showing and hiding. The menu item's check mark follows the palette's visibility.

void LayerManagerPalette::ShowChecked() {
    HostSetMenuItemFlags(PaletteMenuItem, PaletteMenuShown);
    ShowIfHidden();
}

void LayerManagerPalette::HideUnchecked() {
    HostSetMenuItemFlags(PaletteMenuItem, PaletteMenuHidden);
    if (IsVisible())
        Hide();
}

void LayerManagerPalette::ShowIfHidden() {
    if (!IsVisible())
        Show(PaletteShowReference);
}

// ---------------------------------------------------------------------------------------------------------
// Notifications

// The palette is only hidden, whatever became of the hiding: the object and its state live on.
void LayerManagerPalette::PanelCloseRequested(const DG::PanelCloseRequestEvent& /*ev*/,
                                              bool* accepted) noexcept {
    RunUserCommand([this] {
        if (IsVisible())
            HideUnchecked();
    });
    *accepted = true;
}

void LayerManagerPalette::PanelOpened(const DG::PanelOpenEvent& /*ev*/) noexcept {
    RunUserCommand([this] { CombinationList::FitColumn(combinationList); });
}

void LayerManagerPalette::PanelResized(const DG::PanelResizeEvent& ev) noexcept {
    RunUserCommand([this, &ev] { MoveItemsBy(ev.GetHorizontalChange(), ev.GetVerticalChange()); });
}

void LayerManagerPalette::ButtonClicked(const DG::ButtonClickEvent& ev) noexcept {
    RunUserCommand([this, &ev] {
        switch (ev.GetSource()->GetId()) {
        case SaveButtonItem:
            CombinationList::StoreIntoSelectedRow(combinationList, combinations);
            break;
        case NewButtonItem:
            CreateCombination();
            break;
        default:
            break;
        }
    });
}

void LayerManagerPalette::ListBoxDoubleClicked(const DG::ListBoxDoubleClickEvent& ev) noexcept {
    RunUserCommand([this, &ev] { MakeCurrent(ev.GetListItem()); });
}

// ---------------------------------------------------------------------------------------------------------
// What the notifications do

// Only the list widens with the palette; the buttons keep their place from the left edge and their
// distance from the bottom edge.
void LayerManagerPalette::MoveItemsBy(Int16 horizontal, Int16 vertical) {
    if (horizontal == 0 && vertical == 0)
        return;
    BeginMoveResizeItems();
    combinationList.Resize(horizontal, vertical);
    saveButton.Move(0, vertical);
    newButton.Move(0, vertical);
    EndMoveResizeItems();
    CombinationList::FitColumn(combinationList);
}

// The new combination is listed from the next refresh that a project event brings, not from here.
void LayerManagerPalette::CreateCombination() {
    NewLayerCombinationDialog dialog(ResourceModule, ResourceIds::NewCombinationDialog);
    if (dialog.GetId() == 0)
        throw PaletteError();
    dialog.Invoke();
}

// The selection follows only when the host reports the new current combination. A refusal is not reported:
// the current combination then stays what it was, and the palette claims nothing else.
void LayerManagerPalette::MakeCurrent(Int16 row) {
    if (row < 1 || static_cast<UInt32>(row) > combinations.GetSize())
        return;
    const API_AttributeIndex index = combinations[static_cast<UInt32>(row - 1)].index;
    HostSetCurrentLayerCombination(&index);
}

// ---------------------------------------------------------------------------------------------------------

LayerManagerPalette& GetLayerManagerPalette() {
    static LayerManagerPalette palette;
    // Statics go in the reverse order of their making: this one runs the unload steps before the palette
    // goes.
    static const ModuleUnload unloadBeforeThePalette;
    palette.TellOfUnlistedCombinations();
    return palette;
}
