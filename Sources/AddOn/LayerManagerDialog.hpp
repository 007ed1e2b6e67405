// The modal dialog of the layer manager command: the project's layer combinations, of which the user picks
// one to store the current layer states into.
#pragma once

#include "LayerCombinationStore.hpp"

#include <DG/DG.hpp>

class LayerManagerDialog : public DG::ModalDialog,
                           public DG::PanelObserver,
                           public DG::ButtonItemObserver,
                           public DG::CompoundItemObserver {
public:
    // Lists the combinations as they are now; the list is not refreshed while the dialog is open. Lets
    // LCError through when they cannot be listed.
    LayerManagerDialog(GSResModule resModule, GSResID resId);
    ~LayerManagerDialog() override;

private:
    // The toolkit's notifications: nothing they meet is thrown back into it.
    void PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted) noexcept override;
    void PanelOpened(const DG::PanelOpenEvent& ev) noexcept override;
    void PanelResized(const DG::PanelResizeEvent& ev) noexcept override;
    void ButtonClicked(const DG::ButtonClickEvent& ev) noexcept override;

    void MoveItemsBy(Int16 horizontal, Int16 vertical);

    DG::Button saveButton;
    DG::Button cancelButton;
    DG::SingleSelListBox combinationList;
    GS::Array<LayerCombination> combinations;
};
