#include "Router.hpp"

namespace Server {

namespace {

// An answer the client does not take within this is given up.
constexpr std::chrono::milliseconds WriteTimeout{5000};

// The request as the gate read it, and the connection to answer on.
class RequestStream : public httplib::Stream {
public:
    explicit RequestStream(const Connection& connection) : connection(connection) {}

    bool is_readable() const override { return at < connection.Request().size(); }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override {
        const std::string& request = connection.Request();
        const std::size_t count = std::min(size, request.size() - at);
        request.copy(ptr, count, at);
        at += count;
        return static_cast<ssize_t>(count);
    }
    ssize_t write(const char* ptr, size_t size) override {
        return Sockets::WriteAll(connection.Socket(), {ptr, size}, WriteTimeout) ? static_cast<ssize_t>(size)
                                                                                 : -1;
    }
    // The server listens on the loopback interface only, and no route asks who is calling.
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 0;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 0;
    }
    socket_t socket() const override { return connection.Socket(); }

private:
    const Connection& connection;
    std::size_t at = 0;
};

} // namespace

void Router::Serve(const Connection& connection) {
    RequestStream stream(connection);
    bool closed = false;
    try {
        process_request(stream, true, closed, nullptr);
    } catch (...) {
        // The handlers catch what they throw; this is a failure inside the library. The connection closes.
    }
}

} // namespace Server
