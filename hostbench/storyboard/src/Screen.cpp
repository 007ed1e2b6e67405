/*
 * Collects the models of the visible windows and sorts them back to front.
 */
#include "Screen.hpp"

#include <DG/Driver.hpp>

#include <algorithm>

namespace Storyboard {

std::vector<DG::Driver::WindowModel> VisibleWindows() {
    std::vector<DG::Driver::WindowModel> windows;
    for (const DG::Driver::WindowRef& window : DG::Driver::WindowRef::All()) {
        if (window.IsVisible())
            windows.push_back(window.Model());
    }
    // Stable, so each group keeps its order: modal, palette, alert becomes palette, modal, alert.
    std::stable_partition(windows.begin(), windows.end(), [](const DG::Driver::WindowModel& window) {
        return window.kind == DG::Driver::WindowKind::Palette;
    });
    return windows;
}

} // namespace Storyboard
