/*
 * Hands a modal dialog's calls to its PanelState, whose RunModal loops until the dialog closes.
 */
#include "PanelState.hpp"

namespace DG {

ModalDialog::ModalDialog(GSResModule resModule, Int16 resId, GSResModule dialogResModule)
    : Dialog(resModule, resId, dialogResModule, Kind::ModalDialog) {}

ModalDialog::~ModalDialog() = default;

ModalDialog::ModalResponse ModalDialog::Invoke() {
    return detail::Access::State(*this).RunModal();
}

void ModalDialog::PostCloseRequest(ModalResponse response) {
    detail::PanelState& state = detail::Access::State(*this);
    // A dialog that did not load never runs, so its request is dropped.
    if (state.IsLoaded())
        state.PostClose(response);
}

} // namespace DG
