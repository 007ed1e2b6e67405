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

bool SameInOrder(const GS::Array<LayerCombination>& a, const GS::Array<LayerCombination>& b) {
    if (a.GetSize() != b.GetSize())
        return false;
    for (UInt32 i = 0; i < a.GetSize(); ++i) {
        if (a[i].index != b[i].index || !(a[i].name == b[i].name))
            return false;
    }
    return true;
}

// Whether the host's combinations, in whatever order it delivered them, are those the list shows: the same
// indices with the same names, each once. Sorted by name they would then be the list's own order (up to the
// order among equal names, which is none), so an unchanged catalogue needs no sort.
bool SameCombinations(const GS::Array<LayerCombination>& fetched, const GS::Array<LayerCombination>& shown) {
    if (fetched.GetSize() != shown.GetSize())
        return false;
    GS::HashTable<API_AttributeIndex, UInt32> rowOfIndex(shown.GetSize());
    for (UInt32 position = 0; position < shown.GetSize(); ++position)
        rowOfIndex.Add(shown[position].index, position);
    GS::Array<bool> matched;
    matched.Reserve(shown.GetSize());
    for (UInt32 position = 0; position < shown.GetSize(); ++position)
        matched.Push(false);
    for (const LayerCombination& combination : fetched) {
        const UInt32* position = rowOfIndex.GetPtr(combination.index);
        if (position == nullptr || matched[*position] || !(shown[*position].name == combination.name))
            return false;
        matched[*position] = true;
    }
    return true;
}

} // namespace

LayerManagerPalette::LayerManagerPalette()
    : DG::Palette(ResourceModule, ResourceIds::PaletteDialog, ResourceModule, PaletteGuid),
      saveButton(*this, SaveButtonItem), combinationList(*this, CombinationListItem),
      newButton(*this, NewButtonItem) {
    ResetLastUsed();
    // Without its resource the palette would be an empty shell that the user could never see.
    if (GetId() == 0)
        throw PaletteError();

    Attach(*this);
    AttachToAllItems(*this);
    BeginEventProcessing();

    CombinationList::SetUpColumn(combinationList);
    RefreshList();
}

LayerManagerPalette::~LayerManagerPalette() {
    EndEventProcessing();
    DetachFromAllItems(*this);
    Detach(*this);
}

void LayerManagerPalette::RefreshList() {
    // Most refreshes find as many combinations as the list shows.
    GS::Array<LayerCombination> catalogue = FetchLayerCombinations(combinations.GetSize());
    // A catalogue the list can hold whole is compared as it comes; a longer one only as far as it is listed.
    UInt32 total = catalogue.GetSize();
    if (total <= static_cast<UInt32>(DG::ListBox::MaxItemCount)) {
        if (SameCombinations(catalogue, combinations))
            return;
        SortByName(catalogue);
    } else {
        SortByName(catalogue);
        total = CombinationList::TrimToListable(catalogue);
        if (SameInOrder(catalogue, combinations))
            return;
    }

    ClearList();
    combinations = std::move(catalogue);
    FillRows();
    CombinationList::ReportUnlisted(combinations.GetSize(), total);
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

// The rows go first: should the toolkit fail on them, list and copy still match one to one.
void LayerManagerPalette::ClearList() {
    combinationList.DeleteItem(CombinationList::AllRows);
    combinations.Clear();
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

// The new combination is listed from the next refresh that a project event brings, not from here. The listed
// combinations tell how many layers it will likely hold.
void LayerManagerPalette::CreateCombination() {
    NewLayerCombinationDialog dialog(ResourceModule, ResourceIds::NewCombinationDialog,
                                     ExpectedLayerCount(combinations));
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
    return palette;
}
