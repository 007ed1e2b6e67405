// What the shell offers on Tab: the words of the script language, and at an argument that names something,
// the quoted names the host and its windows have now.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Bench {
class Host;
}

namespace Cli {

// The names an argument may take right now.
struct CompletionNames {
    std::vector<std::string> layers;       // of the open project
    std::vector<std::string> combinations; // of the open project
    std::vector<std::string> menus;        // the texts of the module's menu commands
    std::vector<std::string> buttons;      // the labels of the front window's buttons
    std::vector<std::string> rows;         // the rows of the front window's list
    std::vector<std::string> windows;      // the titles of the windows the toolkit knows
};

// The names as they are in `host` (null: no project) and in the toolkit's windows.
CompletionNames NamesNow(const Bench::Host* host);

// The completions of `line` (what stands before the cursor), each the whole argument being typed as it
// would be written, a quoted name with its closing quote: for `layer hide "Fen` the candidate
// `"Fenster und Türen"`. Sorted, without repeats; empty when nothing fits.
std::vector<std::string> CompleteArgument(std::string_view line, const CompletionNames& names);

// The part of the line that the argument being typed takes: `"Fenster u` for `layer hide "Fenster u`, ""
// after a space.
std::string_view ArgumentBeingTyped(std::string_view line);

} // namespace Cli
