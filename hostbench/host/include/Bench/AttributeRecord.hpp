// An attribute record as the host fills it when a module reads an attribute. The bench host and the
// benchmarks' own host fill theirs the same way.
#pragma once

#include <ACAPI/ACAPI.hpp>

namespace Bench {

// Fills the record whole: zero, then the header and the type's own field (a layer's intersection group, a
// layer combination's count of layer entries). The name goes first, into the caller's string when it asked
// for one (a name pointer that is not null), so that a failed allocation leaves the record untouched.
void FillAttributeRecord(API_Attribute* record, API_AttrTypeID type, API_AttributeIndex index, GSFlags flags,
                         const GS::UniString& name, Int32 typeField);

} // namespace Bench
