// qmr-host serve: the bench host in a web page on this machine.
//
// The page shows the host's side (menus, layers, combinations, project events, projects, the shared-project
// switch) and the module's windows, and sends what the person does to the server's JSON API. Every request
// that acts becomes one line of the script language, which the script runner plays against the host and the
// module exactly as it plays a script: the page is a session that a script can replay ("Save as script").
//
// Threads: Run() is the host's user-interface thread, the only one that touches the host, the toolkit or the
// module. The HTTP server's threads hand each request to it and wait for its answer. While a modal dialog or
// an alert waits for the user, the toolkit asks the runner for the next user step, and the runner takes it
// from the page: the next request that acts. Requests that only read are answered meanwhile, so a waiting
// dialog never blocks the server.
//
// Clients that send slowly: one thread reads every request as it arrives and hands only whole ones to the
// workers, so however many clients send slowly or not at all, the page is answered; a request that has not
// arrived within the deadline is dropped (ConnectionGate.hpp).
//
// Who may talk to it: it listens on 127.0.0.1 only. A request whose Host header is not the server's own
// address (127.0.0.1:PORT or localhost:PORT), or whose Origin header names another origin, is refused with
// 403, so a page elsewhere cannot reach it through DNS rebinding or a cross-site form. No request names a
// file: projects are opened from the command line's list by number, and the project is saved only to the
// file the command line gave.
#pragma once

#include <Bench/Error.hpp>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Server {

struct ServeOptions {
    // The module loaded at the start; `moduleGiven` is false for the default one next to qmr-host, so that
    // a saved script says only `load`.
    std::filesystem::path module;
    bool moduleGiven = false;
    // The projects the page may open, by number; the first is open at the start. None: the sample project.
    std::vector<std::filesystem::path> projects;
    // Where the page's "save project" writes; none: the page cannot save.
    std::optional<std::filesystem::path> saveTo;
    // 0 picks a free port.
    int port = 0;
    // How long a client may take to send a whole request, from its connection on; later it is dropped.
    std::chrono::milliseconds requestDeadline{10000};
    // The threads that answer whole requests: a client still sending holds none of them.
    std::size_t workers = 8;
    // The transcript as it is written; null prints nothing.
    std::ostream* transcript = nullptr;
    // The address once the server listens, and failures the page did not cause (the start, the quit).
    std::ostream* messages = nullptr;
};

class PageServer {
public:
    // Reads the first project and listens on 127.0.0.1 and the port; throws Bench::Error when either fails,
    // also when another server listens on the port.
    explicit PageServer(ServeOptions options);
    ~PageServer();
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    int Port() const;
    // "http://127.0.0.1:PORT/"
    std::string Address() const;

    // On the calling thread, the host's user-interface thread: loads the module and sends it the opening
    // event, prints the address to `messages`, serves the page until Stop(), then releases and unloads the
    // module as the host does at quit. Returns 0, or 1 when the module could not be started or a failure
    // happened at the quit. Call once.
    int Run();

    // From any thread, also before Run(): Run() ends as soon as the user-interface thread waits for the next
    // request. A modal dialog still waiting is closed by the toolkit as having no user action left.
    void Stop();

    struct Parts;

private:
    std::unique_ptr<Parts> parts;
};

} // namespace Server
