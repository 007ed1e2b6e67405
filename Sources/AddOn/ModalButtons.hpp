// The two modal dialogs close alike: their first button accepts, their second cancels, and the work is done
// by the close-request handler, which can refuse the close and keep the dialog open.
#pragma once

#include <DG/DG.hpp>

constexpr Int16 AcceptButtonItem = 1;
constexpr Int16 CancelButtonItem = 2;

// Posts the close request that the clicked button stands for; any other item posts nothing.
void PostCloseRequestForButton(DG::ModalDialog& dialog, const DG::ButtonClickEvent& ev);
