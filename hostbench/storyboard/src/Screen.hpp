// What is on screen now.
#pragma once

#include <DG/WindowModel.hpp>

#include <vector>

namespace Storyboard {

// The models of the windows the user can see, back to front: the palettes shown, then the modal dialogs and
// alerts in the order they opened.
std::vector<DG::Driver::WindowModel> VisibleWindows();

} // namespace Storyboard
