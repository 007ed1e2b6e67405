/*
 * Rewrites a caller's whole attribute record, keeping only its name pointer and writing the name
 * through it.
 */
#include <Bench/AttributeRecord.hpp>

#include <cstring>

namespace Bench {

void FillAttributeRecord(API_Attribute* record, API_AttrTypeID type, API_AttributeIndex index, GSFlags flags,
                         const GS::UniString& name, Int32 typeField) {
    // Saved before the memset below, which would wipe it; a null pointer means the caller wants no
    // name.
    GS::UniString* const namePtr = record->header.uniStringNamePtr;
    if (namePtr != nullptr)
        *namePtr = name;
    std::memset(record, 0, sizeof(API_Attribute));
    record->header.typeID = type;
    record->header.index = index;
    record->header.flags = flags;
    record->header.uniStringNamePtr = namePtr;
    if (type == API_LayerID)
        record->layer.intersectionGroup = typeField;
    else
        record->layerComb.layerCount = typeField;
}

} // namespace Bench
