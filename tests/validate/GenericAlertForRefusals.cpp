// Linked into a copy of the add-on between it and the toolkit's alert (the linker's --wrap): a store that
// the host refused because the combination is not reserved shows the alert for any other failure, as an
// add-on does that knows only one alert for a failed store. Every other alert shows as built.
#include "RealCalls.hpp"

namespace {

constexpr Int16 NotReservedAlert = 31020;
constexpr Int16 StoreFailedAlert = 31021;

} // namespace

extern "C" DG::AlertResponse QMR_ALERT(__wrap_)(GSResModule module, Int16 alert, const GS::UniString& p1,
                                                const GS::UniString& p2, const GS::UniString& p3,
                                                const GS::UniString& p4) {
    return QMR_ALERT(__real_)(module, alert == NotReservedAlert ? StoreFailedAlert : alert, p1, p2, p3, p4);
}
