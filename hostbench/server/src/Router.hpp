// cpp-httplib's request handling (routing, handlers, answers) fed with requests that the gate has read whole,
// one request a connection. Its own listening and threads are not used: the gate and the workers are.
#pragma once

#include "ConnectionGate.hpp"

#include <httplib.h>

namespace Server {

class Router : public httplib::Server {
public:
    // A worker: answers the connection's request through the routes and closes it with the answer. Nothing
    // that goes wrong leaves it: the connection is closed then, answered or not.
    void Serve(const Connection& connection);
};

} // namespace Server
