// The server's sockets: TCP on the loopback interface. The one file of the server that makes the platform's
// socket calls (POSIX), so that another platform needs another Sockets.cpp and nothing else.
//
// Threads: any; a socket is used by one thread at a time (the gate while a request arrives, then one worker).
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Server::Sockets {

using Handle = int;
constexpr Handle NoSocket = -1;

// A socket listening on 127.0.0.1 at `port`, 0 for a free one; `bound` is the port it listens on. Another
// socket that listens on the port already makes it fail: the kernel does not share a port between servers.
// Throws Bench::Error that says why it cannot listen (the port is taken, not allowed, ...).
Handle ListenOnLoopback(int port, int& bound);

// A connection to 127.0.0.1 at `port`, blocking as a client's; NoSocket when none is made. For a client of
// the server's own, such as a test.
Handle ConnectToLoopback(int port);

// The next connection waiting on `listener`, which does not block when read or written; NoSocket when none
// waits (`failed` false) or when it cannot be taken now, as when the process has no file handles left
// (`failed` true: it waits on in the kernel's queue).
Handle Accept(Handle listener, bool& failed);

enum class Arrived { Some, Nothing, Closed };
// Appends what has arrived on `socket`, at most `limit` bytes, without waiting: Some, Nothing (nothing now)
// or Closed (the peer closed it, or it failed).
Arrived ReadArrived(Handle socket, std::string& into, std::size_t limit);

// Writes all of `bytes`, waiting at most `timeout` in all for the peer to take them; false when it did not.
bool WriteAll(Handle socket, std::string_view bytes, std::chrono::milliseconds timeout);

void Close(Handle socket);

// Waits until one of `sockets` has something to read (or has been closed by its peer), at most `timeout`
// (negative: no limit); which of them have, in their order. A NoSocket in the list is never ready.
std::vector<bool> WaitReadable(const std::vector<Handle>& sockets, std::chrono::milliseconds timeout);

// Wakes a thread that waits in WaitReadable: Wake() makes ReadEnd() readable until Drain().
class Waker {
public:
    Waker(); // throws Bench::Error when the system has no pipe for it
    ~Waker();
    Waker(const Waker&) = delete;
    Waker& operator=(const Waker&) = delete;

    Handle ReadEnd() const { return readEnd; }
    void Wake();
    void Drain();

private:
    Handle readEnd = NoSocket;
    Handle writeEnd = NoSocket;
};

} // namespace Server::Sockets
