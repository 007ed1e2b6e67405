// Requests no page sends, as any program or web page on this machine may: malformed bytes in the path, the
// query and the headers, bodies that are no JSON, lengths that are no lengths, clients that send slowly or
// not at all, a second server on the port. Each gets its answer, and the server answers the page afterwards.
#include "ConnectionGate.hpp"
#include "ServedOptions.hpp"
#include "Sockets.hpp"

#include <Bench/Error.hpp>
#include <Server/PageServer.hpp>

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Server::Sockets::Handle;

// What the server sent on a connection until it closed it, or until `timeout` passed.
std::string ReadAnswer(Handle socket, std::chrono::milliseconds timeout = 10s) {
    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (!Server::Sockets::WaitReadable({socket}, left).front())
            break;
        if (Server::Sockets::ReadArrived(socket, answer, 65536) == Server::Sockets::Arrived::Closed)
            break;
    }
    return answer;
}

int StatusOf(const std::string& answer) {
    return answer.starts_with("HTTP/1.1 ") && answer.size() >= 12 ? std::stoi(answer.substr(9, 3)) : 0;
}

// A server on a thread of its own (its user-interface thread) for all the tests of a suite.
class ServedPage {
public:
    explicit ServedPage(Server::ServeOptions options) : server(std::move(options)) {
        thread = std::thread([this] { server.Run(); });
    }
    ~ServedPage() {
        server.Stop();
        thread.join();
    }

    int Port() const { return server.Port(); }
    std::string Host() const { return "Host: 127.0.0.1:" + std::to_string(Port()) + "\r\n"; }

    Handle Connect() const { return Server::Sockets::ConnectToLoopback(Port()); }

    // Sends `request` on a connection of its own and returns the whole answer.
    std::string Exchange(const std::string& request) const {
        const Handle socket = Connect();
        Server::Sockets::WriteAll(socket, request, 5s);
        std::string answer = ReadAnswer(socket);
        Server::Sockets::Close(socket);
        return answer;
    }

    // The page's own first request, which must be answered whatever came before.
    int PageStatus() const { return StatusOf(Exchange("GET / HTTP/1.1\r\n" + Host() + "\r\n")); }

private:
    Server::PageServer server;
    std::thread thread;
};

struct Hostile {
    const char* name;
    // The request with "{host}" for the Host header of the server's own address.
    std::string request;
    int status;
    const char* error; // a part of the answer's body
};

class HostileRequest : public testing::TestWithParam<Hostile> {
protected:
    static void SetUpTestSuite() { served = std::make_unique<ServedPage>(TestServeOptions()); }
    static void TearDownTestSuite() { served.reset(); }
    static std::unique_ptr<ServedPage> served;
};

std::unique_ptr<ServedPage> HostileRequest::served;

TEST_P(HostileRequest, GetsItsAnswerAndTheServerGoesOn) {
    std::string request = GetParam().request;
    const std::size_t host = request.find("{host}");
    if (host != std::string::npos)
        request.replace(host, 6, served->Host());
    const std::string answer = served->Exchange(request);
    EXPECT_EQ(StatusOf(answer), GetParam().status) << answer;
    EXPECT_NE(answer.find(GetParam().error), std::string::npos) << answer;
    EXPECT_EQ(served->PageStatus(), 200);
}

std::string Post(const std::string& route, const std::string& body) {
    return "POST /api/" + route + " HTTP/1.1\r\n{host}Content-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

INSTANTIATE_TEST_SUITE_P(
    Requests, HostileRequest,
    testing::Values(
        Hostile{"PathNotUtf8", "GET /%FF HTTP/1.1\r\n{host}\r\n", 404, R"(no such route: GET /\\xFF)"},
        Hostile{"PathWithControl", "GET /%01%22 HTTP/1.1\r\n{host}\r\n", 404,
                R"(no such route: GET /\\x01\")"},
        Hostile{"FromNotUtf8", "GET /api/state?from=%FF HTTP/1.1\r\n{host}\r\n", 400,
                R"(parameter \"from\": expected a transcript line number, saw \"\\xFF\")"},
        Hostile{"WindowNotUtf8", "GET /api/picture?window=%C3%28 HTTP/1.1\r\n{host}\r\n", 400,
                R"(parameter \"window\": expected a window's resource id, saw \"\\xC3(\")"},
        Hostile{"HostWithByteFF", "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\xFF\r\n\r\n", 403,
                R"(Host \"127.0.0.1\\xFF\" is not this server's address)"},
        Hostile{"OriginWithByteFF", "GET /api/state HTTP/1.1\r\n{host}Origin: http://\xFF\r\n\r\n", 403,
                R"(Origin \"http://\\xFF\" is not this server's page)"},
        Hostile{"TextNotUtf8", Post("layer", "{\"layer\": \"Dach\xFF\", \"hidden\": true}"), 400,
                R"(field \"layer\": the body is not JSON)"},
        Hostile{"NumberOutOfRange", Post("menu", R"({"menu": 1e400})"), 400,
                R"(field \"menu\": the body is not JSON: number overflow)"},
        Hostile{"NumberTooLargeForTheField", Post("menu", R"({"menu": 18446744073709551616})"), 400,
                R"(field \"menu\": expected a whole number from 1 to 32767)"},
        Hostile{"NegativeContentLength", "POST /api/menu HTTP/1.1\r\n{host}Content-Length: -1\r\n\r\n", 400,
                R"(Content-Length \"-1\" is not a number of bytes)"},
        Hostile{"ContentLengthOfWords", "POST /api/menu HTTP/1.1\r\n{host}Content-Length: 12abc\r\n\r\n", 400,
                R"(Content-Length \"12abc\" is not a number of bytes)"},
        Hostile{"TwoContentLengths",
                "POST /api/menu HTTP/1.1\r\n{host}Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}", 400,
                "two Content-Lengths that differ"},
        Hostile{"HugeContentLength", "POST /api/menu HTTP/1.1\r\n{host}Content-Length: 1000000000\r\n\r\n",
                413, "the body of 1000000000 bytes is larger than the 64 KiB"},
        Hostile{"ContentLengthBeyondAnyNumber",
                "POST /api/menu HTTP/1.1\r\n{host}Content-Length: 99999999999999999999999\r\n\r\n", 413,
                "is larger than the 64 KiB"},
        Hostile{"BodyInChunks",
                "POST /api/menu HTTP/1.1\r\n{host}Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 411,
                "send the body with a Content-Length"},
        Hostile{"HugeHead", "GET / HTTP/1.1\r\n{host}X-Filler: " + std::string(20000, 'x') + "\r\n\r\n", 431,
                "head is larger than 16 KiB"},
        Hostile{"NotHttp", std::string("\x00\xFF\r\n\r\n", 6), 400, "error"}),
    [](const testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

// Clients that hold their connections open and send their heads a byte at a time, more of them than the
// server has workers, do not keep the page from being answered; once the deadline has passed they are
// answered 408 and dropped.
TEST(SlowClients, MoreThanTheWorkersDoNotStarveThePageAndAreDroppedAtTheDeadline) {
    Server::ServeOptions options = TestServeOptions();
    options.workers = 2;
    options.requestDeadline = 1500ms;
    const ServedPage served(options);
    std::vector<Handle> slow;
    for (int i = 0; i < 12; ++i) {
        slow.push_back(served.Connect());
        Server::Sockets::WriteAll(slow.back(), "GET /api/st", 1s);
    }
    for (const Handle socket : slow)
        Server::Sockets::WriteAll(socket, "a", 1s);
    EXPECT_EQ(served.PageStatus(), 200);
    EXPECT_EQ(StatusOf(served.Exchange("GET /api/state HTTP/1.1\r\n" + served.Host() + "\r\n")), 200);
    for (const Handle socket : slow) {
        const std::string answer = ReadAnswer(socket);
        EXPECT_EQ(StatusOf(answer), 408) << answer;
        EXPECT_NE(answer.find("the request did not arrive whole within 1500 ms"), std::string::npos)
            << answer;
        Server::Sockets::Close(socket);
    }
    EXPECT_EQ(served.PageStatus(), 200);
}

// With every place taken by a client still sending, a new connection gets in, and the client that has waited
// longest is answered 503 and dropped to make room.
TEST(SlowClients, BeyondThePlacesTheOneThatWaitedLongestMakesRoom) {
    int port = 0;
    const Handle listener = Server::Sockets::ListenOnLoopback(0, port);
    std::mutex mutex;
    std::condition_variable delivered;
    std::vector<std::string> requests;
    {
        Server::GateLimits limits;
        limits.maxConnections = 3;
        Server::ConnectionGate gate(listener, limits,
                                    [&](const std::shared_ptr<Server::Connection>& connection) {
                                        const std::lock_guard lock(mutex);
                                        requests.push_back(connection->Request());
                                        delivered.notify_all();
                                    });
        std::vector<Handle> slow;
        // One after the other: the gate takes them in this order, so the first has waited longest.
        for (int i = 0; i < 3; ++i) {
            slow.push_back(Server::Sockets::ConnectToLoopback(port));
            Server::Sockets::WriteAll(slow.back(), "GET / HT", 1s);
        }
        const Handle page = Server::Sockets::ConnectToLoopback(port);
        Server::Sockets::WriteAll(page, "GET / HTTP/1.1\r\nHost: x\r\n\r\n", 1s);
        std::unique_lock lock(mutex);
        EXPECT_TRUE(delivered.wait_for(lock, 10s, [&] { return !requests.empty(); }));
        lock.unlock();
        const std::string answer = ReadAnswer(slow.front(), 5s);
        EXPECT_EQ(StatusOf(answer), 503) << answer;
        EXPECT_NE(answer.find("too many connections wait for their requests to arrive"), std::string::npos);
        for (const Handle socket : slow)
            Server::Sockets::Close(socket);
        Server::Sockets::Close(page);
    }
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests.front(), "GET / HTTP/1.1\r\nHost: x\r\n\r\n");
    Server::Sockets::Close(listener);
}

TEST(SecondServer, RefusesToStartOnAPortTakenAndSaysSo) {
    const ServedPage first(TestServeOptions());
    Server::ServeOptions options = TestServeOptions();
    options.port = first.Port();
    try {
        Server::PageServer second(options);
        ADD_FAILURE() << "a second server listens on port " << first.Port();
    } catch (const Bench::Error& error) {
        EXPECT_EQ(
            std::string(error.what()),
            "cannot listen on 127.0.0.1 port " + std::to_string(first.Port()) +
                ": the port is taken: another program (another qmr-host serve?) listens on it; give another "
                "--port, or --port 0 for a free one");
    }
    EXPECT_EQ(first.PageStatus(), 200);
}

} // namespace
