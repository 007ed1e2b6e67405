/*
 * Prepares zero-filled records for calls to the host.
 */
#include "AttributeRecords.hpp"

#include <cstring>

API_Attribute ZeroedAttribute(API_AttrTypeID type) {
    API_Attribute attribute;
    std::memset(&attribute, 0, sizeof attribute);
    attribute.header.typeID = type;
    return attribute;
}

API_AttributeDefExt DefinitionsFor(LayerStatTable& table) {
    API_AttributeDefExt definitions;
    std::memset(&definitions, 0, sizeof definitions);
    // Only the address is kept: the table must outlive every use of these definitions.
    definitions.layerStats = &table;
    return definitions;
}
