// Linked into a copy of the add-on between it and the host's modify service (the linker's --wrap): the table
// of layer states the add-on passes loses its last layer on the way, as it would in an add-on whose loop
// stopped one layer short. Everything else of the add-on is as built.
#include "RealCalls.hpp"

extern "C" GSErrCode
__wrap__Z19HostModifyAttributeP13API_AttributeP19API_AttributeDefExt(API_Attribute* attribute,
                                                                     API_AttributeDefExt* defs) {
    if (defs == nullptr || defs->layerStats == nullptr || defs->layerStats->IsEmpty())
        return __real__Z19HostModifyAttributeP13API_AttributeP19API_AttributeDefExt(attribute, defs);
    API_AttributeIndex last = 0;
    for (const auto& entry : *defs->layerStats)
        last = entry.key > last ? entry.key : last;
    API_LayerStatTable shorter;
    for (const auto& entry : *defs->layerStats)
        if (entry.key != last)
            shorter.Add(entry.key, entry.value);
    API_AttributeDefExt passed = *defs;
    passed.layerStats = &shorter;
    return __real__Z19HostModifyAttributeP13API_AttributeP19API_AttributeDefExt(attribute, &passed);
}
