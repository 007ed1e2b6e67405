// What the harnesses share: an invariant that must hold for every input. When one does not, the harness
// says which and aborts, which both libFuzzer and the replay driver report as a crash with the input.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace Fuzz {

inline void Require(bool holds, const char* invariant) {
    if (!holds) {
        std::fprintf(stderr, "fuzz: invariant broken: %s\n", invariant);
        std::abort();
    }
}

} // namespace Fuzz
