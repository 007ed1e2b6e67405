// The floating-point mode of the calling thread: rounding, the exceptions that trap, and on x86-64 the SSE
// and x87 control words (among them the bits that flush denormals to zero). A module that changes it changes
// every later computation of the host.
#pragma once

#include <optional>
#include <string>

namespace Bench {

struct FloatingPointMode {
    int rounding = 0;        // fegetround
    int trapping = 0;        // the exceptions that trap, in the system's own bits (fegetexcept, _controlfp)
    unsigned sseControl = 0; // MXCSR without its exception flags (x86-64; 0 elsewhere)
    unsigned x87Control = 0; // the x87 control word (x86-64; 0 elsewhere)

    static FloatingPointMode Capture();
    // Nothing when equal; else what changed: "the rounding mode changed from 0x0 to 0xC00".
    std::optional<std::string> DifferenceFrom(const FloatingPointMode& before) const;
    // Puts `this` back, for the steps that follow a change.
    void Restore() const;
};

} // namespace Bench
