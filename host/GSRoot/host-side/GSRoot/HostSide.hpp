// The base library's host side: what the host (and the bench and the tests that stand in for it) calls and a
// module never does. A module reaches the base library only through the headers of GSRoot/include; this
// header lies in an include folder that the module's build is not given.
//
// Threads: any thread at any time. The failures below are counted process-wide: calls of every thread count.
#pragma once

#include <GSRoot/DBPrintf.hpp>
#include <GSRoot/Definitions.hpp>

namespace GS {

// ----- Failures on purpose, to see how a module copes. 0 disarms each.

// The n-th allocation from now (1 = the next one) through GS::MemoryManager fails as if the system had no
// memory, whichever function asked.
void FailNthAllocation(UInt64 n) noexcept;
// True while an allocation failure is armed and has not yet been hit.
bool IsAllocationFailureArmed() noexcept;

// The next `count` calls of valuetostr fail as when the text does not fit (the empty string, false), and the
// next `count` calls of UniString::Printf produce the empty string, as a failed format does.
void FailNextNumberConversions(UInt32 count) noexcept;
void FailNextTextFormats(UInt32 count) noexcept;

// ----- The debug log

// Receives one formatted text of DBPrintf, NUL-terminated, valid during the call only. It must not throw.
using DebugLogSink = void (*)(const char* text, void* userData);

// Installs `sink` with `userData` passed on to every call; null restores the default (stderr). When it
// returns, the previous sink is no longer running and will not be called again, so its userData may go.
// Sink calls are serialised: one text at a time, never interleaved. A sink may itself call DBPrintf (that
// text goes to the same sink, from inside the outer call).
void SetDebugLogSink(DebugLogSink sink, void* userData) noexcept;

} // namespace GS
