// What is wrong with the entry table a module filled, as the host reads it.
#pragma once

#include <ACAPI/ACAPI.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Validate {

// Nothing when the table holds both stamps, four entry points inside the module file `module`, and 0 in every
// other byte; else the first thing wrong. `pattern` is what the host filled the table with.
std::optional<std::string> WrongInEntryTable(const API_EntryTable& table, const std::filesystem::path& module,
                                             UInt8 pattern);

// Calls the loaded module's GetExportedFuncAddrs on a table with guard bytes around it. Nothing when the
// guards are as they were; else what was written where.
std::optional<std::string> WrittenBeyondEntryTable(const std::filesystem::path& module);

// The first `most` names, comma-separated, "and N more" after them.
std::string Joined(const std::vector<std::string>& names, std::size_t most);

} // namespace Validate
