// Linked into a copy of the add-on between it and the toolkit's close request (the linker's --wrap): the
// dialogs' "Abbrechen" asks to close as "Speichern" and "OK" do, as in an add-on whose two buttons share one
// handler that was copied and not changed. The close box still cancels.
#include "RealCalls.hpp"

extern "C" void
__wrap__ZN2DG11ModalDialog16PostCloseRequestENS0_13ModalResponseE(DG::ModalDialog* dialog,
                                                                  DG::ModalDialog::ModalResponse) {
    __real__ZN2DG11ModalDialog16PostCloseRequestENS0_13ModalResponseE(dialog, DG::ModalDialog::Accept);
}
