// The small modal dialog in which the user names a new layer combination. It creates the combination itself
// when the user confirms, and stays open with the typed name when that fails.
#pragma once

#include <DG/DG.hpp>

class NewLayerCombinationDialog : public DG::ModalDialog,
                                  public DG::ButtonItemObserver,
                                  public DG::PanelObserver,
                                  public DG::CompoundItemObserver {
public:
    // `expectedLayers`: how many layers the new combination will likely hold (0: not known).
    NewLayerCombinationDialog(GSResModule resModule, GSResID resId, UInt32 expectedLayers);
    ~NewLayerCombinationDialog() override;

private:
    // The toolkit's notifications: nothing they meet is thrown back into it.
    void ButtonClicked(const DG::ButtonClickEvent& ev) noexcept override;
    void PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted) noexcept override;

    bool CreateFromTypedName();

    DG::Button okButton;
    DG::Button cancelButton;
    DG::TextEdit nameEdit; // item 3, the label "Name:", needs no object: nothing changes it
    UInt32 expectedLayers;
};
