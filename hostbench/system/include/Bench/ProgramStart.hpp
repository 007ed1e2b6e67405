// What a program of the bench does first, in main: it takes its arguments as UTF-8 text on every system;
// and where its own file is.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Bench {

// The program's arguments, argv[0] first, as UTF-8. On Windows they are read again as the UTF-16 command
// line (argv holds them in the ANSI code page, which loses what it cannot show), the console is told that
// the program writes UTF-8, and the system's error boxes are turned off, so that a module that cannot be
// loaded is an error message rather than a window nobody may be there to close.
std::vector<std::string> StartProgram(int argc, char** argv);

// The running program's own file, as the system knows it; nothing when it cannot tell.
std::optional<std::filesystem::path> ProgramFile();

} // namespace Bench
