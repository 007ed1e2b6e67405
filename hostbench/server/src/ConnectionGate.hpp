// The way in: one thread accepts the connections on the listening socket and reads each one's request, head
// and body, waiting for all of them at once; only a whole request goes on to a worker. So a client that sends
// slowly, or nothing, holds no worker, and the page is answered however many such clients wait.
//
// A request that has not arrived whole within the deadline is answered 408 and dropped. The gate holds at
// most `maxConnections` connections, those still arriving and those with the workers together; with no room,
// it drops the connection that has waited longest for its request to make room for a new one, and when none
// is still arriving, new connections wait in the kernel's queue until a worker is done. What no request of
// the page's looks like (RequestFraming.hpp) is answered at once and dropped.
#pragma once

#include "RequestFraming.hpp"
#include "Sockets.hpp"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Server {

struct GateLimits {
    std::chrono::milliseconds deadline{10000};
    std::size_t maxConnections = 256;
    FramingLimits framing{std::size_t{16} * 1024, std::size_t{64} * 1024};
};

// A connection whose request has arrived whole. Destroying it closes it and gives its place in the gate back.
class Connection {
public:
    struct Places;
    Connection(Sockets::Handle socket, std::string request, std::shared_ptr<Places> places);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Sockets::Handle Socket() const { return socket; }
    const std::string& Request() const { return request; }

private:
    Sockets::Handle socket;
    std::string request;
    std::shared_ptr<Places> places;
};

class ConnectionGate {
public:
    using Deliver = std::function<void(std::shared_ptr<Connection>)>;

    // Starts the gate's thread on `listener`, which stays the caller's; `deliver` is called on that thread
    // with each whole request and must not wait.
    ConnectionGate(Sockets::Handle listener, GateLimits limits, Deliver deliver);
    // Stops the thread and drops the connections still arriving; delivered ones live on with their owners.
    ~ConnectionGate();
    ConnectionGate(const ConnectionGate&) = delete;
    ConnectionGate& operator=(const ConnectionGate&) = delete;

    // A connection whose request is still arriving.
    struct Arriving {
        Sockets::Handle socket;
        std::string received;
        std::chrono::steady_clock::time_point deadline;
    };

private:
    // The gate's thread, the only one that touches `arriving` and `acceptAgain`.
    void Run();
    // Reads what has arrived on those of `arriving` that are ready (one flag each), and hands on or refuses
    // the requests that are whole or wrong.
    void ReadArriving(const std::vector<bool>& ready);
    void DropLate();
    void AcceptWaiting();
    // Closes arriving[index], answering it `status` and `error` first unless the status is 0.
    void Drop(std::size_t index, int status, const std::string& error);

    Sockets::Handle listener;
    GateLimits limits;
    Deliver deliver;
    std::shared_ptr<Connection::Places> places;
    std::vector<Arriving> arriving;
    std::chrono::steady_clock::time_point acceptAgain; // a connection could not be taken: not before then
    std::atomic<bool> stopping{false};
    std::thread thread;
};

} // namespace Server
