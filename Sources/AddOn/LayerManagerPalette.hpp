// The add-on's modeless palette: the project's layer combinations, a button that stores the current layer
// states into the selected one, and one that creates a new combination from them. The one palette object
// also remembers the combination last current in the project, into which the save-into-last-used command
// stores.
#pragma once

#include "LayerCombinationStore.hpp"

#include <DG/DG.hpp>

class LayerManagerPalette : public DG::Palette,
                            public DG::PanelObserver,
                            public DG::ButtonItemObserver,
                            public DG::ListBoxObserver,
                            public DG::CompoundItemObserver {
public:
    // Built hidden, showing nothing modal. Throws PaletteError when its resource did not load, LCError when
    // the combinations cannot be listed.
    LayerManagerPalette();
    ~LayerManagerPalette() override;

    // Brings the list in line with the project's combinations; an unchanged catalogue leaves the list and
    // its selection alone. Throws LCError, leaving everything as it was, when they cannot be listed.
    void RefreshList();
    void ClearList();
    // Tells the user, once, that the palette built could not list every combination; nothing otherwise.
    void TellOfUnlistedCombinations();

    void ResetLastUsed();
    // Takes the project's current combination as the last-used one and selects its row; forgets the
    // last-used one when the host fails to say which is current. Throws PaletteError when the host cannot
    // name a newly current combination.
    void TrackCurrentCombination();
    void SaveToLastUsed();

    // Shows the palette (when hidden) and checks its menu item.
    void ShowChecked();
    // Takes the check mark off its menu item and hides the palette (when shown).
    void HideUnchecked();
    // Shows the palette, leaving the menu item as it is; nothing when it is shown already.
    void ShowIfHidden();

private:
    // The toolkit's notifications: nothing they meet is thrown back into it.
    void PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted) noexcept override;
    void PanelOpened(const DG::PanelOpenEvent& ev) noexcept override;
    void PanelResized(const DG::PanelResizeEvent& ev) noexcept override;
    void ButtonClicked(const DG::ButtonClickEvent& ev) noexcept override;
    void ListBoxDoubleClicked(const DG::ListBoxDoubleClickEvent& ev) noexcept override;

    UInt32 RebuildIfChanged();
    void FillRows();
    void MoveItemsBy(Int16 horizontal, Int16 vertical);
    void CreateCombination();
    void MakeCurrent(Int16 row);
    void TakeOverLastUsed(API_AttributeIndex current);
    void SelectLastUsedRow();

    DG::Button saveButton;
    DG::SingleSelListBox combinationList;
    DG::Button newButton;
    API_AttributeIndex lastUsedIndex;
    GS::UniString lastUsedName;
    GS::Array<LayerCombination> combinations;
    // The construction's refresh found more combinations than the list holds: their number, until told.
    UInt32 unlistedTotal = 0;
};

// The one palette object, built hidden on first use and kept until the module is unloaded. A construction
// that throws leaves no object behind; the next call tries again. A call made while an alert of the palette
// waits finds the palette whole.
LayerManagerPalette& GetLayerManagerPalette();
