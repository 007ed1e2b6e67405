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
