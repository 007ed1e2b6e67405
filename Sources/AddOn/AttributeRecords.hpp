// The host's attribute records as the add-on fills them: the host reads records of which only a few fields
// are meaningful, and every other byte must be zero.
#pragma once

#include "LayerCombinationStore.hpp"

#include <ACAPI/ACAPI.hpp>

// A record that is zero throughout but its attribute type.
API_Attribute ZeroedAttribute(API_AttrTypeID type);

// The definitions that go with a create or a modify: zero throughout but the pointer to the layer states.
API_AttributeDefExt DefinitionsFor(LayerStatTable& table);
