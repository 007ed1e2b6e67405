#include "Sockets.hpp"

#include <Bench/Error.hpp>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Server::Sockets {

namespace {

constexpr int Backlog = 64;

// With port 0 the default text leaves out the hint to use --port 0, since that is what was asked
// for.
std::string Why(int error, int port) {
    switch (error) {
    case EADDRINUSE:
        return "the port is taken: another program (another qmr-host serve?) listens on it; give another "
               "--port, or --port 0 for a free one";
    case EACCES:
        return "this user may not listen on it; give a port from 1024 on, or --port 0 for a free one";
    default:
        return std::string(std::strerror(error)) + (port == 0 ? "" : " (--port 0 picks a free one)");
    }
}

// F_SETFL replaces the status flags, so the present ones are read first and kept.
void MakeNonBlocking(Handle socket) {
    const int flags = fcntl(socket, F_GETFL, 0);
    fcntl(socket, F_SETFL, flags | O_NONBLOCK);
}

} // namespace

Handle ListenOnLoopback(int port, int& bound) {
    const Handle listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        throw Bench::Error(std::string("cannot make a socket to listen on: ") + std::strerror(errno));
    // A port left in TIME_WAIT by a server that just ended may be taken again, one that listens may not.
    const int yes = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, Backlog) != 0) {
        // Saved before close, which may overwrite errno, so that the message gives the reason of
        // the bind or listen.
        const int error = errno;
        close(listener);
        throw Bench::Error("cannot listen on 127.0.0.1 port " + std::to_string(port) + ": " +
                           Why(error, port));
    }
    // For port 0 the kernel chose the number in bind, so it is asked for here.
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    bound = ntohs(address.sin_port);
    // A connection can be gone again between poll's report and accept; a blocking listener would
    // then hold the thread in accept.
    MakeNonBlocking(listener);
    return listener;
}

Handle ConnectToLoopback(int port) {
    const Handle connection = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection < 0)
        return NoSocket;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(connection);
        return NoSocket;
    }
    return connection;
}

Handle Accept(Handle listener, bool& failed) {
    const Handle connection = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    // No connection waiting and an interrupted call are ordinary; other errors count as failed.
    failed = connection < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
    return connection < 0 ? NoSocket : connection;
}

// `limit` must be above 0: a recv of zero bytes returns 0, which would read as Closed.
Arrived ReadArrived(Handle socket, std::string& into, std::size_t limit) {
    char buffer[4096];
    const ssize_t got = recv(socket, buffer, std::min(sizeof buffer, limit), 0);
    if (got > 0) {
        into.append(buffer, static_cast<std::size_t>(got));
        return Arrived::Some;
    }
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return Arrived::Nothing;
    return Arrived::Closed;
}

// The deadline covers the whole text, not each send: if 2000 of 5000 ms are used up, the next poll
// waits at most 3000. On false, part of the bytes may already have gone out.
bool WriteAll(Handle socket, std::string_view bytes, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!bytes.empty()) {
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE,
        // which by default ends the process.
        const ssize_t sent = send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd writable{socket, POLLOUT, 0};
        if (left.count() <= 0 || poll(&writable, 1, static_cast<int>(left.count())) <= 0)
            return false;
    }
    return true;
}

void Close(Handle socket) {
    if (socket != NoSocket)
        close(socket);
}

// The result has one entry for each handle, all false after a timeout or a failed poll. poll skips
// negative descriptors, so a NoSocket keeps its place and the indexes still match.
std::vector<bool> WaitReadable(const std::vector<Handle>& sockets, std::chrono::milliseconds timeout) {
    std::vector<pollfd> watched;
    watched.reserve(sockets.size());
    for (const Handle socket : sockets)
        watched.push_back({socket, POLLIN, 0});
    // poll takes an int, so long waits are cut to 1 << 30 ms, about 12 days; then the call returns
    // early with nothing ready.
    const int wait = timeout.count() < 0 ? -1 : int(std::min<std::int64_t>(timeout.count(), 1 << 30));
    const int waited = poll(watched.data(), watched.size(), wait);
    std::vector<bool> ready(sockets.size(), false);
    for (std::size_t i = 0; waited > 0 && i < watched.size(); ++i)
        ready[i] = watched[i].fd >= 0 && (watched[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    return ready;
}

Waker::Waker() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        throw Bench::Error(std::string("cannot make a pipe for the server: ") + std::strerror(errno));
    readEnd = ends[0];
    writeEnd = ends[1];
}

Waker::~Waker() {
    close(readEnd);
    close(writeEnd);
}

// A full pipe refuses the byte, which does no harm: it is readable already, and one byte wakes as
// well as many.
void Waker::Wake() {
    const char one = 1;
    [[maybe_unused]] const ssize_t written = write(writeEnd, &one, 1);
}

// Reads until the pipe is empty, so several Wake calls end in one Drain. The non-blocking read end
// is what ends the loop; a blocking one would wait here for the next Wake.
void Waker::Drain() {
    char buffer[64];
    while (read(readEnd, buffer, sizeof buffer) > 0) {
    }
}

} // namespace Server::Sockets
