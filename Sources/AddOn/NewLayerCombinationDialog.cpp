#include "NewLayerCombinationDialog.hpp"

#include "Alerts.hpp"
#include "Boundaries.hpp"
#include "LayerCombinationStore.hpp"
#include "ModalButtons.hpp"

namespace {

constexpr Int16 NameLabelItem = 3;
constexpr Int16 NameEditItem = 4;

} // namespace

NewLayerCombinationDialog::NewLayerCombinationDialog(GSResModule resModule, GSResID resId)
    : DG::ModalDialog(resModule, resId, resModule), okButton(*this, AcceptButtonItem),
      cancelButton(*this, CancelButtonItem), nameLabel(*this, NameLabelItem), nameEdit(*this, NameEditItem) {
    AttachToAllItems(*this);
    Attach(*this);
}

NewLayerCombinationDialog::~NewLayerCombinationDialog() {
    Detach(*this);
    DetachFromAllItems(*this);
}

void NewLayerCombinationDialog::ButtonClicked(const DG::ButtonClickEvent& ev) noexcept {
    RunUserCommand([this, &ev] { PostCloseRequestForButton(*this, ev); });
}

// The work happens here, so that every failure can keep the dialog open with the typed name.
void NewLayerCombinationDialog::PanelCloseRequested(const DG::PanelCloseRequestEvent& ev,
                                                    bool* accepted) noexcept {
    CloseWhenDone(ev, accepted, [this] { return CreateFromTypedName(); });
}

// The name goes to the host exactly as typed, blanks included; only an empty one is caught here. Whether it
// is taken already is the host's answer.
bool NewLayerCombinationDialog::CreateFromTypedName() {
    const GS::UniString name = nameEdit.GetText();
    if (name == "") {
        ShowAlert(AlertIds::NoNameEntered);
        return false;
    }
    return ReportCreateResult(CreateLayerCombination(name));
}
