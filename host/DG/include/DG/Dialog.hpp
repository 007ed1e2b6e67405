// Dialogs: panels whose items the owner moves and resizes, and the modal dialog.
//
// Threads: the host's user-interface thread only (see <DG/Panel.hpp>).
#pragma once

#include <DG/Panel.hpp>

namespace DG {

class Dialog : public Panel {
public:
    ~Dialog() override;

    // Moves and resizes of items between Begin and End are collected and applied together at End, so a
    // window never shows its items half rearranged. Pairs nest; the outermost End applies. Outside a pair
    // a move or resize applies at once. An End without a Begin is ignored.
    void BeginMoveResizeItems();
    void EndMoveResizeItems();

protected:
    Dialog(GSResModule resModule, Int16 resId, GSResModule dialogResModule, Kind kind);
};

// A modal dialog: Invoke runs it until it closes; nothing behind it takes user input meanwhile.
class ModalDialog : public Dialog {
public:
    enum ModalResponse { Accept = 1, Cancel = 2 };

    // Loads dialog `resId` (a modal dialog resource) from `resModule`; see Panel for a failed load.
    ModalDialog(GSResModule resModule, Int16 resId, GSResModule dialogResModule);
    ~ModalDialog() override;

    // Opens the dialog in front of every other window, sends PanelOpened to its observers, then lets the
    // user act until an accepted close request closes it, and returns that request's response.
    //
    // The user's actions come from the host's step source (<DG/Driver.hpp>). When it has no action left, the
    // dialog would wait forever: instead the toolkit reports the failure to the host's listener, sends the
    // observers a close request that is not accepted, closes the dialog whatever they answer, and Invoke
    // returns Cancel.
    //
    // Returns Cancel at once when the resource failed to load, or when the dialog is already running.
    ModalResponse Invoke();

    // Asks for the dialog to close with `response`. The request is handled as soon as the notification
    // that posted it has returned (or, posted outside of any notification, before the next user action):
    // every panel observer hears PanelCloseRequested with IsAccepted() == (response == Accept) and may
    // refuse. Unrefused, the dialog closes and Invoke returns `response`; refused, nothing changes.
    // A later request replaces a pending one.
    void PostCloseRequest(ModalResponse response);
};

} // namespace DG
