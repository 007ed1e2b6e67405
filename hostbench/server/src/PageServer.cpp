/*
 * Runs one session: a host, a script runner and an HTTP server joined by a queue. The constructor
 * loads the project and binds the port, so both kinds of failure show before Run. Run keeps the
 * host on the calling thread and lets PageSource feed the runner; the listener thread starts only
 * after the startup commands have left the host running. When the runner is done, the queue is
 * closed, the server stopped and the thread joined, in that order.
 */
#include "Server/PageServer.hpp"

#include "HttpFront.hpp"
#include "PageContext.hpp"
#include "PageSource.hpp"
#include "Requests.hpp"
#include "UiQueue.hpp"

#include <Bench/ProjectFile.hpp>
#include <Script/Lexer.hpp>
#include <Script/Runner.hpp>

#include <httplib.h>

#include <ostream>
#include <thread>

namespace Server {

// Kept behind a pointer so that its members never move: the routes hold references to `queue`,
// `context` and `port`.
struct PageServer::Parts {
    ServeOptions options;
    Bench::Project firstProject;
    httplib::Server http;
    UiQueue queue;
    int port = 0;
    PageContext* context = nullptr; // while Run() runs
    std::thread listener;
};

namespace {

// Where a replay starts: the project this session started from.
std::vector<std::string> OpeningLines(const ServeOptions& options) {
    if (options.projects.empty())
        return {"project open sample"};
    // The absolute path makes the line independent of the directory a replay is started from.
    return {"project open " + Script::Quote(std::filesystem::absolute(options.projects.front()).string())};
}

// What the host does when it starts: load the module, then tell it of the open project.
std::vector<Script::Command> StartupCommands(const ServeOptions& options) {
    const std::string load = options.moduleGiven
                                 ? "load " + Script::Quote(std::filesystem::absolute(options.module).string())
                                 : "load";
    return {CommandOf(load), CommandOf("event open-project")};
}

int Bind(httplib::Server& http, int port) {
    if (port == 0)
        return http.bind_to_any_port("127.0.0.1");
    return http.bind_to_port("127.0.0.1", port) ? port : -1;
}

} // namespace

PageServer::PageServer(ServeOptions options) : parts(std::make_unique<Parts>()) {
    parts->options = std::move(options);
    parts->firstProject = parts->options.projects.empty()
                              ? Bench::SampleProject()
                              : Bench::LoadProjectFile(parts->options.projects.front());
    // The routes come first although the port is still 0 and the context null: they take both by
    // reference and see the later values.
    AddRoutes(parts->http, parts->queue, parts->context, parts->port);
    parts->port = Bind(parts->http, parts->options.port);
    if (parts->port <= 0)
        throw Bench::Error("cannot listen on 127.0.0.1 port " + std::to_string(parts->options.port) +
                           ": it is in use or not allowed (--port 0 picks a free one)");
}

// Covers a server that was never run and a Run left by an exception. Destroying a thread that is
// still joinable would end the program.
PageServer::~PageServer() {
    Stop();
    parts->http.stop();
    if (parts->listener.joinable())
        parts->listener.join();
}

int PageServer::Port() const {
    return parts->port;
}

std::string PageServer::Address() const {
    return "http://127.0.0.1:" + std::to_string(parts->port) + "/";
}

int PageServer::Run() {
    Bench::Host host(parts->firstProject);
    SessionScript script(OpeningLines(parts->options));
    PageContext context{host, parts->options, script};
    Script::Runner runner(host, Script::RunnerOptions{parts->options.module, ".", parts->options.transcript,
                                                      parts->options.transcript});
    std::ostream* messages = parts->options.messages;
    bool startFailed = false;
    // PageSource calls this once, after the startup commands. Returning false ends the session
    // before any request is served.
    const auto started = [&] {
        if (host.GetPhase() != Bench::Phase::Running) {
            startFailed = true;
            return false;
        }
        // Set before the listener starts, so that the first request's job already finds it.
        parts->context = &context;
        parts->listener = std::thread([this] { parts->http.listen_after_bind(); });
        // Until it runs, the server's stop() would not end it.
        for (int waited = 0; !parts->http.is_running() && waited < 5000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (messages != nullptr)
            *messages << "qmr-host serve: open " << Address()
                      << " in a browser; Ctrl-C or the end of input stops" << std::endl;
        return true;
    };
    PageSource source(parts->queue, context, StartupCommands(parts->options), started, messages);
    runner.Run(source);

    parts->queue.Close();
    parts->http.stop();
    if (parts->listener.joinable())
        parts->listener.join();
    // Cleared only after the listener has ended, while the locals it points to still exist.
    parts->context = nullptr;
    if (startFailed && messages != nullptr)
        *messages << "qmr-host serve: the module did not start, so there is nothing to serve" << std::endl;
    // Failures that a request caused were reported to the page and do not affect the exit code.
    return startFailed || source.UnrequestedFailures() > 0 ? 1 : 0;
}

// Leaves stopping the server and joining the thread to Run, which does both once the runner has
// returned.
void PageServer::Stop() {
    parts->queue.Close();
}

} // namespace Server
