// The host's debug log.
//
// DBPrintf formats like printf and hands the whole text, at any length, to the debug log sink in one call.
// The host installs the sink; by default the text goes to stderr unchanged (the caller writes its own line
// ends). The log is for developers: nothing a user must see goes there.
//
// Threads: any thread. Sink calls are serialised: one text at a time, never interleaved. A sink may itself
// call DBPrintf (that text goes to the same sink, from inside the outer call).
#pragma once

namespace GS {

// Receives one formatted text, NUL-terminated, valid during the call only. It must not throw.
using DebugLogSink = void (*)(const char* text, void* userData);

// Installs `sink` with `userData` passed on to every call; null restores the default (stderr). When it
// returns, the previous sink is no longer running and will not be called again, so its userData may go.
void SetDebugLogSink(DebugLogSink sink, void* userData) noexcept;

} // namespace GS

// Formats with printf conversions and writes to the debug log. A C-style function: it never throws, and a
// text that cannot be formatted (an encoding error) or for which no memory is left is written as far as a
// fixed-size buffer takes it.
void DBPrintf(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));
