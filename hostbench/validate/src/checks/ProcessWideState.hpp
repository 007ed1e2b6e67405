// What of the process, and of the thread that calls the module, a module can change and the host would feel
// afterwards, beyond what the bench host compares around every call itself (the locale, the environment, and
// on POSIX the signal handlers, on Windows the thread's locale and the standard handles).
//
// On every system: the working directory, the C++ global locale and the standard C++ streams' formatting,
// the new and terminate handlers, the child processes, and the calling thread's floating-point mode. The rest
// is the system's own (ProcessWideStatePosix.cpp, ProcessWideStateWin32.cpp): on POSIX the file creation
// mask, the resource limits, the standard streams (what they are, whether they block), the interval timers,
// whether the process may dump core and gain privileges, and the calling thread's signal mask, own locale,
// name, cancellation state, processors, scheduling and alternate signal stack; on Windows the error mode, the
// DLL directory, the priority class, the processors, the shutdown order, the unhandled-exception filter, the
// standard streams' translation modes, and the calling thread's priority, processors, error mode, stack
// guarantee and description.
#pragma once

#include <Bench/FloatingPointMode.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Validate {

class ProcessWideState {
public:
    static ProcessWideState Capture();

    // Nothing when equal; else the first difference: `the working directory changed from "/a" to "/b"`.
    std::optional<std::string> DifferenceFrom(const ProcessWideState& before) const;

    // Puts back what can be put back (the floating-point mode), for the steps that follow a change.
    void Restore() const { floatingPoint.Restore(); }

    // One part of the state: what it is, and its value in words.
    using Facet = std::pair<const char*, std::string>;

private:
    // The parts that are the system's own, in a fixed order (one file a side).
    static std::vector<Facet> SystemFacets();

    Bench::FloatingPointMode floatingPoint;
    std::vector<Facet> facets;
};

// An address as a part's value: a handler's, a stack's.
std::string AddressText(const void* address);

} // namespace Validate
