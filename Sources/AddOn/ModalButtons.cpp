/*
 * Turns a button click into a posted close request, leaving the dialog's work to its close-request
 * handler.
 */
#include "ModalButtons.hpp"

void PostCloseRequestForButton(DG::ModalDialog& dialog, const DG::ButtonClickEvent& ev) {
    switch (ev.GetSource()->GetId()) {
    case AcceptButtonItem:
        dialog.PostCloseRequest(DG::ModalDialog::Accept);
        break;
    case CancelButtonItem:
        dialog.PostCloseRequest(DG::ModalDialog::Cancel);
        break;
    default:
        break;
    }
}
