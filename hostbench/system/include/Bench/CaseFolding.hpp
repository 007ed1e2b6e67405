// Names compared without regard to case, as GS::UniString::IsEqualIgnoringCase compares them on the same
// system: two texts fold to the same units exactly when it calls them equal.
//
// Threads: any.
#pragma once

#include <cstddef>
#include <string>

namespace Bench {

// On POSIX the full Unicode case folding (ICU: "Straße" folds as "strasse"); on Windows the system's simple
// mapping to upper case, code point by code point (CompareStringOrdinal's: "ß" stays itself). A text the
// system cannot fold is returned as it is.
std::u16string FoldCase(const char16_t* text, std::size_t length);

} // namespace Bench
