/*
 * Turns host result codes and numbers into modal alerts built from the module's resources. Every
 * path ends in ShowAlertWith, which fills the first two text parameters and leaves the last two
 * empty. The report functions sort a result into success, one refusal with a text of its own, or a
 * general failure that shows the code.
 */
#include "Alerts.hpp"

#include "AddOnMain.hpp"

#include <ACAPI/ACAPI.hpp>
#include <DG/DG.hpp>
#include <GSRoot/UniString.hpp>
#include <GSRoot/ValueToStr.hpp>

namespace {

constexpr UInt32 DecimalTextCapacity = 256;

GS::UniString DecimalText(Int32 value) {
    // The longest Int32 text, -2147483648, needs 11 characters and a terminator, so every value
    // fits.
    char16_t buffer[DecimalTextCapacity] = {};
    if (!GS::valuetostr(value, buffer, DecimalTextCapacity))
        return GS::UniString();
    return GS::UniString(buffer);
}

void ShowAlertWith(GSResID alertId, const GS::UniString& parameter, const GS::UniString& second = {}) {
    const GS::UniString none;
    DG::Alert(ResourceModule, alertId, parameter, second, none, none);
}

} // namespace

void ShowAlert(GSResID alertId) {
    ShowAlertWith(alertId, GS::UniString());
}

void ShowAlertWithCode(GSResID alertId, GSErrCode code) {
    ShowAlertWith(alertId, DecimalText(code));
}

void ShowAlertWithNumbers(GSResID alertId, Int32 first, Int32 second) {
    ShowAlertWith(alertId, DecimalText(first), DecimalText(second));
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
    // This refusal has its own alert, which takes no parameter, so the code is not shown.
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
