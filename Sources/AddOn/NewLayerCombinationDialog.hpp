// The small modal dialog in which the user names a new layer combination. It creates the combination itself
// when the user confirms, and stays open with the typed name when that fails.
#pragma once

#include <DG/DG.hpp>

class NewLayerCombinationDialog : public DG::ModalDialog,
                                  public DG::ButtonItemObserver,
                                  public DG::PanelObserver,
                                  public DG::CompoundItemObserver {
public:
    NewLayerCombinationDialog(GSResModule resModule, GSResID resId);
    ~NewLayerCombinationDialog() override;

private:
    // The toolkit's notifications: nothing they meet is thrown back into it.
    void ButtonClicked(const DG::ButtonClickEvent& ev) noexcept override;
    void PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted) noexcept override;

    bool CreateFromTypedName();

    DG::Button okButton;
    DG::Button cancelButton;
    DG::LeftText nameLabel;
    DG::TextEdit nameEdit;
};
