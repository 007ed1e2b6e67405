// The help text of the script language, made from the grammar.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Script {

// Every command by group, one line each: its usage and what it does.
std::string HelpOverview();

// One command's usage, summary and examples; for a first word that several commands share ("layer",
// "expect") the list of those commands; for no words at all (a bare `help`) the overview. Nothing for an
// unknown name.
std::optional<std::string> HelpFor(std::string_view words);

} // namespace Script
