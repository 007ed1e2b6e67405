// The add-on's modeless palette: the project's layer combinations, a button that stores the current layer
// states into the selected one, and one that creates a new combination from them. The one palette object
// also remembers the combination last current in the project, into which the save-into-last-used command
// stores.
#pragma once

#include "LayerCombinationStore.hpp"

#include <DG/DG.hpp>

// What the palette passes when it shows itself: in front of the host's other windows.
constexpr Int16 PaletteShowReference = -32768;

class LayerManagerPalette : public DG::Palette,
                            public DG::PanelObserver,
                            public DG::ButtonItemObserver,
                            public DG::ListBoxObserver,
                            public DG::CompoundItemObserver {
public:
    // Built hidden. Throws PaletteError when its resource did not load, LCError when the combinations
    // cannot be listed.
    LayerManagerPalette();
    ~LayerManagerPalette() override;

    // Brings the list in line with the project's combinations; an unchanged catalogue leaves the list and
    // its selection alone. Throws LCError, leaving everything as it was, when they cannot be listed.
    void RefreshList();
    void ClearList();

    void ResetLastUsed();
    // Takes the project's current combination as the last-used one and selects its row. Throws PaletteError
    // when the host cannot name a newly current combination.
    void TrackCurrentCombination();
    void SaveToLastUsed();

private:
    void PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted) override;
    void PanelOpened(const DG::PanelOpenEvent& ev) override;
    void PanelResized(const DG::PanelResizeEvent& ev) override;
    void ButtonClicked(const DG::ButtonClickEvent& ev) override;
    void ListBoxDoubleClicked(const DG::ListBoxDoubleClickEvent& ev) override;

    void FillRows();
    void FitColumn();
    void MoveItemsBy(Int16 horizontal, Int16 vertical);
    void StoreIntoSelected();
    void CreateCombination();
    void MakeCurrent(Int16 row);
    void SelectLastUsedRow();

    DG::Button saveButton;
    DG::SingleSelListBox combinationList;
    DG::Button newButton;
    API_AttributeIndex lastUsedIndex;
    GS::UniString lastUsedName;
    GS::Array<LayerCombination> combinations;
};

// The one palette object, built hidden on first use and kept until the module is unloaded. A construction
// that throws leaves no object behind; the next call tries again.
LayerManagerPalette& GetLayerManagerPalette();
