// `picture "FILE.png" [in WINDOW]`: a window drawn into a file, as the user sees it.
#pragma once

#include "RunnerState.hpp"

namespace Script {

void Picture(Runner::State& state, const Command& command);

} // namespace Script
