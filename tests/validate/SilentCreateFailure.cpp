// Linked into a copy of the add-on between it and the toolkit's alert (the linker's --wrap): the alert that
// tells the user a new combination could not be created never comes up, as in an add-on that forgot to show
// it. Every other alert shows as built.
#include "RealCalls.hpp"

namespace {

constexpr Int16 CreateFailedAlert = 31017;

} // namespace

extern "C" DG::AlertResponse QMR_ALERT(__wrap_)(GSResModule module, Int16 alert, const GS::UniString& p1,
                                                const GS::UniString& p2, const GS::UniString& p3,
                                                const GS::UniString& p4) {
    if (alert == CreateFailedAlert)
        return DG::AlertButton1;
    return QMR_ALERT(__real_)(module, alert, p1, p2, p3, p4);
}
