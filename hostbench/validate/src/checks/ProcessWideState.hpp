// What of the process, and of the thread that calls the module, a module can change and the host would feel
// afterwards, beyond what the bench host compares around every call itself (the locale, the signal handlers,
// the environment).
//
// Of the process: the working directory, the file creation mask, the resource limits, the standard streams
// (what they are, whether they block), the C++ global locale and the standard C++ streams' formatting, the
// new and terminate handlers, the child processes, the interval timers, whether the process may dump core
// and gain privileges. Of the calling thread: the floating-point mode, the signal mask, the thread's own
// locale, its name, its cancellation state, its processors, its scheduling and its alternate signal stack.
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

private:
    Bench::FloatingPointMode floatingPoint;
    std::vector<std::pair<const char*, std::string>> facets; // what, and its value in words
};

} // namespace Validate
