// Which file a loaded module came from.
#pragma once

#include <GSRoot/Definitions.hpp>

#include <optional>
#include <string>

namespace RS {

// The absolute path of the loaded module (shared object or the program itself) that contains `instance`;
// std::nullopt when the address lies in no loaded module.
std::optional<std::string> ModuleFilePathOf(GSInstance instance);

} // namespace RS
