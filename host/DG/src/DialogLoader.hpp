// Reads a window's "GSDG" record from a module's resources.
#pragma once

#include <DG/Driver.hpp>

#include <RS/ResourceRecords.hpp>

#include <optional>
#include <string>

namespace DG::detail {

struct LoadedDialog {
    Int16 id = 0;                             // the resource asked for
    std::optional<RS::DialogTemplate> dialog; // none when the resource could not be used
    std::string failure;                      // why not, for the host's listener
};

LoadedDialog LoadDialog(GSResModule module, Int16 resId, Driver::WindowKind kind);

Driver::ItemKind ToItemKind(RS::ItemKind kind);

} // namespace DG::detail
