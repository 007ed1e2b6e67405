// Every check the validator knows, by group, in the order they run and are reported.
#pragma once

#include "Validate/Check.hpp"

#include <span>
#include <string>
#include <vector>

namespace Validate {

std::span<const CheckDefinition> AllChecks();

// The checks of the level, narrowed to `only` (check names or group names) when that is not empty. Throws
// std::invalid_argument for a name in `only` that names neither, listing the names there are.
std::vector<const CheckDefinition*> SelectChecks(int level, const std::vector<std::string>& only);

} // namespace Validate
