/*
 * Runs one serving session: the constructor loads the first project and binds the loopback port,
 * and Run() then drives the host from the page's requests until the job queue ends. The host, the
 * recorded script and the shared context are locals of Run(), whose thread is the user-interface
 * thread. A connection passes from the gate to a worker and its router; the handlers' jobs reach
 * the runner through the queue and PageSource. Serving starts only once the startup commands have
 * left the host running.
 */
#include "Server/PageServer.hpp"

#include "ConnectionGate.hpp"
#include "HttpFront.hpp"
#include "PageContext.hpp"
#include "PageSource.hpp"
#include "Requests.hpp"
#include "Router.hpp"
#include "Sockets.hpp"
#include "UiQueue.hpp"
#include "Workers.hpp"

#include <Bench/ProjectFile.hpp>
#include <Script/Lexer.hpp>
#include <Script/Runner.hpp>

#include <ostream>

namespace Server {

struct PageServer::Parts {
    ServeOptions options;
    Bench::Project firstProject;
    Router router;
    UiQueue queue;
    Sockets::Handle listener = Sockets::NoSocket;
    int port = 0;
    PageContext* context = nullptr; // while Run() runs
    // While the session runs: the workers first, so that the gate, which hands them requests, goes first.
    std::unique_ptr<Workers> workers;
    std::unique_ptr<ConnectionGate> gate;

    // The gate's callback uses `workers`, so they exist before it. The job holds the connection's
    // shared pointer, which keeps it alive until a worker has served it.
    void StartServing() {
        workers = std::make_unique<Workers>(options.workers);
        GateLimits limits;
        limits.deadline = options.requestDeadline;
        gate = std::make_unique<ConnectionGate>(
            listener, limits, [this](std::shared_ptr<Connection> connection) {
                workers->Add([this, connection = std::move(connection)] { router.Serve(*connection); });
            });
    }

    void StopServing() {
        // Run() and the destructor both come here; resetting an empty pointer does nothing.
        gate.reset();
        workers.reset();
    }
};

namespace {

// Where a replay starts: the project this session started from.
std::vector<std::string> OpeningLines(const ServeOptions& options) {
    if (options.projects.empty())
        return {"project open sample"};
    // Absolute, so that a replay from another directory still finds the file.
    return {"project open " + Script::Quote(std::filesystem::absolute(options.projects.front()).string())};
}

// What the host does when it starts: load the module, then tell it of the open project.
std::vector<Script::Command> StartupCommands(const ServeOptions& options) {
    const std::string load = options.moduleGiven
                                 ? "load " + Script::Quote(std::filesystem::absolute(options.module).string())
                                 : "load";
    return {CommandOf(load), CommandOf("event open-project")};
}

} // namespace

PageServer::PageServer(ServeOptions options) : parts(std::make_unique<Parts>()) {
    parts->options = std::move(options);
    parts->firstProject = parts->options.projects.empty()
                              ? Bench::SampleProject()
                              : Bench::LoadProjectFile(parts->options.projects.front());
    // The routes take `context` and `port` by reference, so both may be filled in later: the port
    // on the next line, the context in Run().
    AddRoutes(parts->router, parts->queue, parts->context, parts->port);
    parts->listener = Sockets::ListenOnLoopback(parts->options.port, parts->port);
}

PageServer::~PageServer() {
    Stop();
    // The gate was given the listener, so it goes before the socket is closed.
    parts->StopServing();
    Sockets::Close(parts->listener);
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
    PageContext context{host, parts->options, script, parts->queue};
    Script::Runner runner(host, Script::RunnerOptions{parts->options.module, ".", parts->options.transcript,
                                                      parts->options.transcript});
    std::ostream* messages = parts->options.messages;
    bool startFailed = false;
    // PageSource calls this once the startup commands are done; false ends the session before
    // anything is served.
    const auto started = [&] {
        if (host.GetPhase() != Bench::Phase::Running) {
            startFailed = true;
            return false;
        }
        parts->context = &context;
        parts->StartServing();
        if (messages != nullptr)
            *messages << "qmr-host serve: open " << Address()
                      << " in a browser; Ctrl-C or the end of input stops" << std::endl;
        return true;
    };
    PageSource source(parts->queue, context, StartupCommands(parts->options), started, messages);
    runner.Run(source);

    // This thread answers no more jobs, so the queue closes first; then the workers go, and only
    // then the pointer to the local `context` that their handlers use.
    parts->queue.Close();
    parts->StopServing();
    parts->context = nullptr;
    if (startFailed && messages != nullptr)
        *messages << "qmr-host serve: the module did not start, so there is nothing to serve" << std::endl;
    // 1 when the module did not start or a failure came that no request caused; a failed request
    // alone leaves 0.
    return startFailed || source.UnrequestedFailures() > 0 ? 1 : 0;
}

void PageServer::Stop() {
    parts->queue.Close();
}

} // namespace Server
