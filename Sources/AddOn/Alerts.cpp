#include "Alerts.hpp"

#include "AddOnMain.hpp"

#include <ACAPI/ACAPI.hpp>
#include <DG/DG.hpp>
#include <GSRoot/UniString.hpp>
#include <GSRoot/ValueToStr.hpp>

namespace {

constexpr UInt32 CodeTextCapacity = 256;

GS::UniString CodeText(GSErrCode code) {
    char16_t buffer[CodeTextCapacity] = {};
    if (!GS::valuetostr(code, buffer, CodeTextCapacity))
        return GS::UniString();
    return GS::UniString(buffer);
}

void ShowAlertWith(GSResID alertId, const GS::UniString& parameter) {
    const GS::UniString none;
    DG::Alert(ResourceModule, alertId, parameter, none, none, none);
}

} // namespace

void ShowAlert(GSResID alertId) {
    ShowAlertWith(alertId, GS::UniString());
}

void ShowAlertWithCode(GSResID alertId, GSErrCode code) {
    ShowAlertWith(alertId, CodeText(code));
}

void ShowUnexpectedErrorAlert() noexcept {
    try {
        ShowAlert(AlertIds::UnexpectedAddOnError);
    } catch (...) {
        // Nothing is left to tell the user with; the command has ended either way.
    }
}

bool ReportStoreResult(GSErrCode result) {
    if (result == NoError)
        return true;
    if (result == APIERR_NOTRESERVED)
        ShowAlert(AlertIds::NotReserved);
    else
        ShowAlertWithCode(AlertIds::StoreFailed, result);
    return false;
}

bool ReportCreateResult(GSErrCode result) {
    if (result == NoError)
        return true;
    if (result == APIERR_NAMEINUSE)
        ShowAlert(AlertIds::NameInUse);
    else
        ShowAlertWithCode(AlertIds::CreateFailed, result);
    return false;
}
