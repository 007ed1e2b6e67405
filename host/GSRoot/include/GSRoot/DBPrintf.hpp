// The host's debug log.
//
// DBPrintf formats like printf and hands the whole text, at any length, to the debug log sink in one call.
// The host installs the sink (<GSRoot/HostSide.hpp>); by default the text goes to stderr unchanged (the
// caller writes its own line ends). The log is for developers: nothing a user must see goes there.
//
// Threads: any thread; texts reach the sink one at a time, never interleaved.
#pragma once

// Formats with printf conversions and writes to the debug log. A C-style function: it never throws, and a
// text that cannot be formatted (an encoding error) or for which no memory is left is written as far as a
// fixed-size buffer takes it.
void DBPrintf(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));
