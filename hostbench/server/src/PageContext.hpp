// What the user-interface thread's request handling shares: the host, the command line's choices and the
// session recorded so far. Touched only on the host's user-interface thread.
#pragma once

#include "Server/PageServer.hpp"
#include "SessionScript.hpp"
#include "UiQueue.hpp"

#include <Bench/Host.hpp>

namespace Server {

struct PageContext {
    Bench::Host& host;
    const ServeOptions& options;
    SessionScript& script;
    const UiQueue& queue; // for the count of changes the state comes with
};

} // namespace Server
