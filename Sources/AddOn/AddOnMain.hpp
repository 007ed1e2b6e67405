// Module-wide identity and resources of the add-on, set up when the module is loaded.
#pragma once

#include <GSRoot/Definitions.hpp>
#include <GSRoot/Guid.hpp>

// The add-on's own resource image: every string, dialog and alert comes from it. InvalidResModule before the
// module has opened it and after it has closed it at unload.
extern GSResModule ResourceModule;

// The palette's identity towards the toolkit and the host.
extern const GS::Guid PaletteGuid;
extern const Int32 PaletteReferenceId;

// The module's unload steps, ahead of the static objects made after load. The palette object is one: made
// on first use, it would otherwise be destroyed before the unload steps run, while the host expects the
// resource image closed and an unreleased add-on reported first. GetLayerManagerPalette makes one of these
// right after the palette; without a palette the steps run when the module's own statics go.
class ModuleUnload {
public:
    ModuleUnload() = default;
    ~ModuleUnload();
    ModuleUnload(const ModuleUnload&) = delete;
    ModuleUnload& operator=(const ModuleUnload&) = delete;
};
