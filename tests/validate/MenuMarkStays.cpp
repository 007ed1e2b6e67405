// Linked into a copy of the add-on between it and the host's menu item service (the linker's --wrap): the
// palette's menu item is checked when the palette comes up and never unchecked, as in an add-on that sets
// the mark only where it shows the palette.
#include "RealCalls.hpp"

extern "C" GSErrCode __wrap__Z20HostSetMenuItemFlagsRK15API_MenuItemRefj(const API_MenuItemRef& item,
                                                                         GSFlags flags) {
    if (flags == 0)
        return NoError;
    return __real__Z20HostSetMenuItemFlagsRK15API_MenuItemRefj(item, flags);
}
