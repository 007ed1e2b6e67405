#include "LayerManagerPalette.hpp"

#include "AddOnMain.hpp"
#include "Alerts.hpp"
#include "Boundaries.hpp"
#include "Errors.hpp"
#include "NewLayerCombinationDialog.hpp"
#include "ResourceIds.hpp"

#include <ACAPI/ACAPI.hpp>
#include <RS/RS.hpp>

#include <cstring>
#include <utility>

namespace {

constexpr Int16 SaveButtonItem = 1;
constexpr Int16 CombinationListItem = 2;
constexpr Int16 NewButtonItem = 3;

constexpr Int16 NameColumn = 1;
constexpr Int16 LastRow = -1;
constexpr Int16 AllRows = 0;
constexpr Int16 NoRow = 0;

// Remembered together with the index 0; it can match no row, since rows belong to positive indices.
constexpr const char* NoLastUsedName = "Custom";

bool SameCatalogue(const GS::Array<LayerCombination>& a, const GS::Array<LayerCombination>& b) {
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

    combinationList.SetTabFieldCount(1);
    GS::UniString header;
    RSGetIndString_ParamAdapter(&header, ResourceIds::ListHeaderStrings, 1, ResourceModule);
    combinationList.SetHeaderItemText(NameColumn, header);

    RefreshList();
}

LayerManagerPalette::~LayerManagerPalette() {
    EndEventProcessing();
    DetachFromAllItems(*this);
    Detach(*this);
}

void LayerManagerPalette::RefreshList() {
    GS::Array<LayerCombination> catalogue = GetLayerCombinations();
    if (SameCatalogue(catalogue, combinations))
        return;

    ClearList();
    combinations = std::move(catalogue);
    FillRows();
}

void LayerManagerPalette::FillRows() {
    try {
        for (const LayerCombination& combination : combinations) {
            combinationList.AppendItem();
            combinationList.SetTabItemText(LastRow, NameColumn, combination.name);
        }
    } catch (...) {
        // Rows and combinations must match one to one: rather none of either than a list that stores into
        // the wrong combination.
        ClearList();
        throw;
    }
}

// The rows go first: should the toolkit fail on them, list and copy still match one to one.
void LayerManagerPalette::ClearList() {
    combinationList.DeleteItem(AllRows);
    combinations.Clear();
}

// ---------------------------------------------------------------------------------------------------------
// The last-used combination

void LayerManagerPalette::ResetLastUsed() {
    lastUsedIndex = 0;
    lastUsedName = NoLastUsedName;
}

void LayerManagerPalette::TrackCurrentCombination() {
    // The host's result is not looked at: an index it did not set stays 0, which takes nothing over.
    API_AttributeIndex current = 0;
    HostGetCurrentLayerCombination(&current);

    if (current > 0 && current != lastUsedIndex) {
        lastUsedIndex = current;
        API_Attribute combination;
        std::memset(&combination, 0, sizeof combination);
        combination.header.typeID = API_LayerCombID;
        combination.header.index = lastUsedIndex;
        combination.header.uniStringNamePtr = &lastUsedName;
        if (HostGetAttribute(&combination) != NoError)
            throw PaletteError();
    }
    SelectLastUsedRow();
}

void LayerManagerPalette::SelectLastUsedRow() {
    for (UInt32 position = 0; position < combinations.GetSize(); ++position) {
        const LayerCombination& combination = combinations[position];
        if (combination.index == lastUsedIndex && combination.name == lastUsedName) {
            combinationList.SelectItem(static_cast<Int16>(position + 1));
            return;
        }
    }
    combinationList.SelectItem(NoRow);
}

void LayerManagerPalette::SaveToLastUsed() {
    if (lastUsedIndex > 0)
        ReportStoreResult(StoreLayerStates(lastUsedIndex));
    else
        ShowAlert(AlertIds::NoLastUsedCombination);
}

// ---------------------------------------------------------------------------------------------------------
// Notifications

void LayerManagerPalette::PanelCloseRequested(const DG::PanelCloseRequestEvent& /*ev*/, bool* accepted) {
    RunUserCommand([this] {
        if (IsVisible()) {
            HostSetMenuItemFlags(PaletteMenuItem, PaletteMenuHidden);
            Hide();
        }
    });
    *accepted = true;
}

void LayerManagerPalette::PanelOpened(const DG::PanelOpenEvent& /*ev*/) {
    RunUserCommand([this] { FitColumn(); });
}

void LayerManagerPalette::PanelResized(const DG::PanelResizeEvent& ev) {
    RunUserCommand([this, &ev] { MoveItemsBy(ev.GetHorizontalChange(), ev.GetVerticalChange()); });
}

void LayerManagerPalette::ButtonClicked(const DG::ButtonClickEvent& ev) {
    RunUserCommand([this, &ev] {
        switch (ev.GetSource()->GetId()) {
        case SaveButtonItem:
            StoreIntoSelected();
            break;
        case NewButtonItem:
            CreateCombination();
            break;
        default:
            break;
        }
    });
}

void LayerManagerPalette::ListBoxDoubleClicked(const DG::ListBoxDoubleClickEvent& ev) {
    RunUserCommand([this, &ev] { MakeCurrent(ev.GetListItem()); });
}

// ---------------------------------------------------------------------------------------------------------
// What the notifications do

// The single column always spans the whole list.
void LayerManagerPalette::FitColumn() {
    const Int16 width = combinationList.GetItemWidth();
    combinationList.SetHeaderItemSize(NameColumn, width);
    combinationList.SetTabFieldProperties(NameColumn, 0, width, DG::ListBox::Left, DG::ListBox::NoTruncate,
                                          false, true);
}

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
    FitColumn();
}

void LayerManagerPalette::StoreIntoSelected() {
    const Int16 row = combinationList.GetSelectedItem(1);
    if (row == NoRow) {
        ShowAlert(AlertIds::NothingSelected);
        return;
    }
    if (row < 0 || static_cast<UInt32>(row) > combinations.GetSize()) {
        ShowAlert(AlertIds::SelectionOutOfRange);
        return;
    }
    ReportStoreResult(StoreLayerStates(combinations[static_cast<UInt32>(row - 1)].index));
}

// The new combination is listed from the next refresh that a project event brings, not from here.
void LayerManagerPalette::CreateCombination() {
    NewLayerCombinationDialog dialog(ResourceModule, ResourceIds::NewCombinationDialog);
    if (dialog.GetId() == 0)
        throw PaletteError();
    dialog.Invoke();
}

// The selection follows only when the host reports the new current combination.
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
