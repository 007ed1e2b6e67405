// The two modal dialogs close alike: their first button accepts, their second cancels, and the work is done
// by the close-request handler, which can refuse the close and keep the dialog open.
#pragma once

#include "Boundaries.hpp"

#include <DG/DG.hpp>

constexpr Int16 AcceptButtonItem = 1;
constexpr Int16 CancelButtonItem = 2;

// Posts the close request that the clicked button stands for; any other item posts nothing.
void PostCloseRequestForButton(DG::ModalDialog& dialog, const DG::ButtonClickEvent& ev);

// The close-request handler of both dialogs: a cancelled close goes ahead untouched; an accepted one runs
// `work` (which tells the user of its own failures) and goes ahead only when the work succeeded, so that the
// dialog stays open with the user's input otherwise. Whatever `work` throws refuses the close as well.
template <class Work>
void CloseWhenDone(const DG::PanelCloseRequestEvent& ev, bool* accepted, Work&& work) noexcept {
    if (!ev.IsAccepted())
        return;
    bool done = false;
    RunUserCommand([&done, &work] { done = work(); });
    *accepted = done;
}
