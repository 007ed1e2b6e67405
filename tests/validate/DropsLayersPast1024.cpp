// Linked into a copy of the add-on between it and the host's modify service (the linker's --wrap): a store
// keeps the states of the first 1024 layers only, as an add-on does that gathers them into an array of fixed
// size. Projects of a few layers never show it.
#include "RealCalls.hpp"

namespace {

constexpr std::size_t Kept = 1024;

} // namespace

extern "C" GSErrCode
__wrap__Z19HostModifyAttributeP13API_AttributeP19API_AttributeDefExt(API_Attribute* attribute,
                                                                     API_AttributeDefExt* defs) {
    if (defs == nullptr || defs->layerStats == nullptr || defs->layerStats->GetSize() <= Kept)
        return __real__Z19HostModifyAttributeP13API_AttributeP19API_AttributeDefExt(attribute, defs);
    API_LayerStatTable kept;
    for (const auto& entry : *defs->layerStats)
        if (entry.key <= static_cast<API_AttributeIndex>(Kept))
            kept.Add(entry.key, entry.value);
    API_AttributeDefExt passed = *defs;
    passed.layerStats = &kept;
    return __real__Z19HostModifyAttributeP13API_AttributeP19API_AttributeDefExt(attribute, &passed);
}
