/*
 * Runs the gate's thread: each round waits on the waker, the listening socket and the connections
 * still arriving, then reads, drops the late ones and accepts new ones. A whole request leaves as
 * a Connection, which takes over both the socket and its place in the count. That count is shared
 * with the workers' connections, and the waker tells the gate when one of them ends.
 */
#include "ConnectionGate.hpp"

#include "Quoting.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

namespace Server {

using Clock = std::chrono::steady_clock;

// The connections open now, arriving or with a worker, and how a worker's wakes the gate when it is done.
struct Connection::Places {
    // Held by shared_ptr, because a delivered Connection may outlive the gate and still has to
    // lower the count and wake. Atomic, because connections may end on other threads.
    std::atomic<std::size_t> open{0};
    Sockets::Waker waker;
};

namespace {

// Answers to a refused request go out at once or not at all: the gate waits for no one.
constexpr std::chrono::milliseconds AnswerTimeout{100};
// When a connection cannot be taken (no file handles left), the gate looks again after this, not at once.
constexpr std::chrono::milliseconds AcceptPause{100};

const char* Reason(int status) {
    switch (status) {
    case 400:
        return "Bad Request";
    case 408:
        return "Request Timeout";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Service Unavailable";
    }
}

void Refuse(Sockets::Handle socket, int status, const std::string& error) {
    const std::string body = JsonText(nlohmann::json{{"error", error}});
    const std::string answer =
        "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body;
    Sockets::WriteAll(socket, answer, AnswerTimeout);
}

// A negative result means there is no deadline to wait for. The time left is rounded up, so 0.4 ms
// becomes 1 ms; rounding down to 0 would make the gate spin until the deadline came. A deadline
// already past gives 0.
std::chrono::milliseconds UntilFirstDeadline(const std::vector<ConnectionGate::Arriving>& arriving) {
    if (arriving.empty())
        return std::chrono::milliseconds(-1);
    Clock::time_point first = arriving.front().deadline;
    for (const ConnectionGate::Arriving& each : arriving)
        first = std::min(first, each.deadline);
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::ceil<std::chrono::milliseconds>(first - Clock::now()));
}

} // namespace

Connection::Connection(Sockets::Handle socket, std::string request, std::shared_ptr<Places> places)
    : socket(socket), request(std::move(request)), places(std::move(places)) {}

// The count goes down before the wake, so that the gate, once awake, sees the free place and
// watches the listener again.
Connection::~Connection() {
    Sockets::Close(socket);
    --places->open;
    places->waker.Wake();
}

// `thread` is the last member and so is initialised last: Run() starts with all the others ready.
ConnectionGate::ConnectionGate(Sockets::Handle listener, GateLimits limits, Deliver deliver)
    : listener(listener), limits(limits), deliver(std::move(deliver)),
      places(std::make_shared<Connection::Places>()), thread([this] { Run(); }) {}

ConnectionGate::~ConnectionGate() {
    // Set before the wake, so that the woken thread finds it and leaves its loop; otherwise join()
    // could wait for the next event.
    stopping = true;
    places->waker.Wake();
    thread.join();
}

void ConnectionGate::Run() {
    while (!stopping) {
        // With no room, and none still arriving to make room, new connections wait in the kernel's queue.
        const bool full = places->open >= limits.maxConnections;
        const bool paused = Clock::now() < acceptAgain;
        // Slot 0 is the waker and slot 1 the listener; slot i + 2 belongs to arriving[i]. An
        // unwatched listener is replaced by NoSocket rather than left out, which keeps these
        // positions fixed.
        std::vector<Sockets::Handle> watched{
            places->waker.ReadEnd(), (full && arriving.empty()) || paused ? Sockets::NoSocket : listener};
        for (const Arriving& each : arriving)
            watched.push_back(each.socket);
        std::chrono::milliseconds wait = UntilFirstDeadline(arriving);
        // The listener is not watched during a pause, so the wait is cut to 100 ms at most to look
        // at it again in time.
        if (paused)
            wait = wait.count() < 0 ? AcceptPause : std::min(wait, AcceptPause);
        const std::vector<bool> ready = Sockets::WaitReadable(watched, wait);
        if (stopping)
            break;
        if (ready[0])
            places->waker.Drain();
        // Reading comes first because the flags match `arriving` only while it is unchanged, and
        // because a request completed just at its deadline is then still delivered. Accepting
        // comes last, after places may have become free.
        ReadArriving({ready.begin() + 2, ready.end()});
        DropLate();
        if (ready[1])
            AcceptWaiting();
    }
    for (std::size_t i = arriving.size(); i-- > 0;)
        Drop(i, 0, "");
}

void ConnectionGate::ReadArriving(const std::vector<bool>& ready) {
    // With the default limits this is 16384 + 65536 + 1 = 81921 bytes, the most that is held for
    // one connection.
    const std::size_t limit = limits.framing.maxHead + limits.framing.maxBody + 1;
    // Back to front, so that taking one out leaves the places of those still to look at.
    for (std::size_t i = ready.size(); i-- > 0;) {
        if (!ready[i])
            continue;
        Arriving& each = arriving[i];
        Sockets::Arrived arrived = Sockets::Arrived::Some;
        while (arrived == Sockets::Arrived::Some && each.received.size() < limit)
            arrived = Sockets::ReadArrived(each.socket, each.received, limit - each.received.size());
        const Framing framing = FrameRequest(each.received, limits.framing);
        if (framing.state == Framing::State::Complete) {
            // Bytes after the framed request are cut off: a connection carries one request.
            // Erasing the entry below neither closes the socket nor lowers `open`, since both now
            // belong to the Connection.
            each.received.resize(framing.length);
            deliver(std::make_shared<Connection>(each.socket, std::move(each.received), places));
            arriving.erase(arriving.begin() + std::ptrdiff_t(i));
        } else if (framing.state == Framing::State::Refused) {
            Drop(i, framing.status, framing.error);
        } else if (arrived == Sockets::Arrived::Closed) {
            Drop(i, 0, "");
        }
    }
}

void ConnectionGate::DropLate() {
    const Clock::time_point now = Clock::now();
    for (std::size_t i = arriving.size(); i-- > 0;)
        if (arriving[i].deadline <= now)
            Drop(i, 408,
                 "the request did not arrive whole within " + std::to_string(limits.deadline.count()) +
                     " ms");
}

void ConnectionGate::AcceptWaiting() {
    for (;;) {
        // Taken anew for each connection, as the last round may have filled the gate. The new
        // connection is accepted before an old one is dropped, so none is dropped for nothing: at
        // 256 of 256, the count goes to 255 and back.
        const bool full = places->open >= limits.maxConnections;
        if (full && arriving.empty())
            return;
        bool failed = false;
        const Sockets::Handle socket = Sockets::Accept(listener, failed);
        if (failed)
            acceptAgain = Clock::now() + AcceptPause;
        if (socket == Sockets::NoSocket)
            return;
        if (full) {
            // The connection that has waited longest for its request makes room for the new one.
            const auto oldest =
                std::min_element(arriving.begin(), arriving.end(), [](const Arriving& a, const Arriving& b) {
                    // Every deadline is the accept time plus the same limit, so the earliest
                    // deadline marks the oldest connection.
                    return a.deadline < b.deadline;
                });
            Drop(std::size_t(oldest - arriving.begin()), 503,
                 "too many connections wait for their requests to arrive");
        }
        ++places->open;
        arriving.push_back({socket, {}, Clock::now() + limits.deadline});
    }
}

// Later entries move down by one, so loops that call this run from back to front. No wake is
// needed for the freed place, since the gate's own thread is the one running here.
void ConnectionGate::Drop(std::size_t index, int status, const std::string& error) {
    if (status != 0)
        Refuse(arriving[index].socket, status, error);
    Sockets::Close(arriving[index].socket);
    arriving.erase(arriving.begin() + std::ptrdiff_t(index));
    --places->open;
}

} // namespace Server
