// The identifier that follows a block's keyword.
#pragma once

#include "StatementReader.hpp"

#include <GSRoot/Definitions.hpp>

namespace rc {

inline GSResID ReadResourceId(StatementReader& reader) {
    return static_cast<GSResID>(reader.Number("resource id", 1, 32767));
}

} // namespace rc
