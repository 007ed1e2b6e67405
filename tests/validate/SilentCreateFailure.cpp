// Linked into a copy of the add-on between it and the toolkit's alert (the linker's --wrap): the alert that
// tells the user a new combination could not be created never comes up, as in an add-on that forgot to show
// it. Every other alert shows as built.
#include <DG/Alert.hpp>

namespace {

constexpr Int16 CreateFailedAlert = 31017;

} // namespace

// The toolkit's alert under the names the linker gives it and its wrapper. Its mangled name, WRAPPED_SYMBOL,
// comes from the build: a resource module's handle is a long on Linux and a long long on Windows.
#define QMR_JOINED(prefix, symbol) prefix##symbol
#define QMR_NAMED(prefix, symbol) QMR_JOINED(prefix, symbol)

extern "C" DG::AlertResponse QMR_NAMED(__real_,
                                       WRAPPED_SYMBOL)(GSResModule module, Int16 alert,
                                                       const GS::UniString& p1, const GS::UniString& p2,
                                                       const GS::UniString& p3, const GS::UniString& p4);

extern "C" DG::AlertResponse QMR_NAMED(__wrap_,
                                       WRAPPED_SYMBOL)(GSResModule module, Int16 alert,
                                                       const GS::UniString& p1, const GS::UniString& p2,
                                                       const GS::UniString& p3, const GS::UniString& p4) {
    if (alert == CreateFailedAlert)
        return DG::AlertButton1;
    return QMR_NAMED(__real_, WRAPPED_SYMBOL)(module, alert, p1, p2, p3, p4);
}
