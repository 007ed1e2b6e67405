// The HTTP side: the routes of the page and its JSON API on a cpp-httplib server. Every handler runs on one
// of the server's threads and only hands a job to the user-interface thread and waits for its reply.
//
//   GET  /, /index.html, /page.css, /page.js   the page (compiled in)
//   GET  /api/state?from=N                    the state, with the transcript from line N
//   GET  /api/version                         the state's version now, without the user-interface thread
//   GET  /api/picture?window=ID               a window on screen as the toolkit's PNG, at the page's scale
//   GET  /api/script                          the session as a .qmr script (409 while a modal window waits)
//   POST /api/ROUTE?from=N                    an action (see Requests.hpp); the reply holds "ok", "line",
//                                             "failures" and the state after it: 200 when it was done, 409
//                                             when the bench refused or it failed, or (with "stale") when it
//                                             names a view that is gone, 400 for a bad request
// Anything else is 404; a request from elsewhere (RequestGuard.hpp) 403. Errors are {"error": "..."}.
#pragma once

#include "PageContext.hpp"
#include "UiQueue.hpp"

namespace httplib {
class Server;
}

namespace Server {

// `context` is set while the session runs; the jobs use it only on the user-interface thread. `port` is the
// one the server is bound to, read when a request comes.
void AddRoutes(httplib::Server& http, UiQueue& queue, PageContext* const& context, const int& port);

} // namespace Server
