// The collator of UniString::operator<: ICU's German collation at tertiary strength (base letters, then
// accents, then case).
#pragma once

#include <unicode/coll.h>

namespace GS {

// Created once, on first use, by whichever thread gets there first; null when ICU has none. Comparing and
// making sort keys are const operations, which a collator allows from many threads at once. Never destroyed:
// names may still be compared while the process tears down its static objects.
const icu::Collator* GermanCollator() noexcept;

} // namespace GS
