// What a command answers when this build leaves out the part it needs (cmake/Features.cmake): "not in this
// build: " and why, as the configure said it. Each part left out passes its reason to the code that stands
// in for it as a compile definition, QMR_<PART>_MISSING.
#pragma once

#include <string>

namespace Bench {

inline std::string NotInThisBuild(const char* reason) {
    return std::string("not in this build: ") + reason;
}

} // namespace Bench
