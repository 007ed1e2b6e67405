// The add-on's calls into the host and the toolkit that the fixtures wrap (the linker's --wrap), under the
// names the linker gives the real ones beside a wrapper.
#pragma once

#include <ACAPI/ACAPI.hpp>
#include <DG/Alert.hpp>
#include <DG/Dialog.hpp>

// The toolkit's alert under a name the linker gives it: QMR_ALERT(__real_) and QMR_ALERT(__wrap_). Its
// mangled name, ALERT_SYMBOL, comes from the build: a resource module's handle is a long on Linux and a long
// long on Windows.
#define QMR_JOINED(prefix, symbol) prefix##symbol
#define QMR_NAMED(prefix, symbol) QMR_JOINED(prefix, symbol)
#define QMR_ALERT(prefix) QMR_NAMED(prefix, ALERT_SYMBOL)

extern "C" {

// HostModifyAttribute
GSErrCode __real__Z19HostModifyAttributeP13API_AttributeP19API_AttributeDefExt(API_Attribute* attribute,
                                                                               API_AttributeDefExt* defs);
// HostSetMenuItemFlags
GSErrCode __real__Z20HostSetMenuItemFlagsRK15API_MenuItemRefj(const API_MenuItemRef& item, GSFlags flags);
// DG::Alert
DG::AlertResponse QMR_ALERT(__real_)(GSResModule module, Int16 alert, const GS::UniString& p1,
                                     const GS::UniString& p2, const GS::UniString& p3,
                                     const GS::UniString& p4);
// DG::ModalDialog::PostCloseRequest
void __real__ZN2DG11ModalDialog16PostCloseRequestENS0_13ModalResponseE(
    DG::ModalDialog* dialog, DG::ModalDialog::ModalResponse response);
}
