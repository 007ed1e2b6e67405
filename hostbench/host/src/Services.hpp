// The host's side of each service in the table, working on the host's state. The table's C slots route
// here (ServiceTable.cpp); each returns a host code and never throws.
#pragma once

#include "HostState.hpp"

namespace Bench {

GSErrCode ServeRegisterMenu(Host::State& state, Int16 menuResID, Int16 promptResID, Int32 placement,
                            GSFlags menuFlags);
GSErrCode ServeInstallMenuHandler(Host::State& state, Int16 menuResID, API_MenuCommandHandlerProc* handler);
GSErrCode ServeSetMenuItemFlags(Host::State& state, const API_MenuItemRef* item, GSFlags flags);

GSErrCode ServeCatchProjectEvent(Host::State& state, GSFlags eventMask, API_ProjectEventHandlerProc* handler);
GSErrCode ServeRegisterModelessWindow(Host::State& state, Int32 referenceID,
                                      API_PaletteControlCallbackProc* callback, GSFlags controlFlags,
                                      const GS::Guid* guid);
GSErrCode ServeUnregisterModelessWindow(Host::State& state, Int32 referenceID);

GSErrCode ServeGetAttribute(Host::State& state, API_Attribute* attribute);
GSErrCode ServeEnumerateAttributes(Host::State& state, API_AttrTypeID typeID, API_AttributeEnumProc* proc,
                                   void* userData);
GSErrCode ServeCreateAttribute(Host::State& state, API_Attribute* attribute, API_AttributeDefExt* defs);
GSErrCode ServeModifyAttribute(Host::State& state, API_Attribute* attribute, API_AttributeDefExt* defs);
GSErrCode ServeGetCurrentLayerCombination(Host::State& state, API_AttributeIndex* index);
GSErrCode ServeSetCurrentLayerCombination(Host::State& state, const API_AttributeIndex* index);

} // namespace Bench
