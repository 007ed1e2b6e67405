/*
 * Defines the web page's HTTP routes and turns each request into a reply. Handlers check the
 * parameters on the HTTP thread, then pass a Job to the UiQueue and wait for its Reply; the host
 * and the page context are touched only inside those jobs. Reading routes use a job's `query`,
 * while POST routes use `action` to make a script command and `finish` to report its outcome. A
 * check of the Host and Origin headers runs before any route.
 */
#include "HttpFront.hpp"

#include "ChangeSummaries.hpp"
#include "PageAssets.hpp"
#include "Quoting.hpp"
#include "RequestBody.hpp"
#include "RequestGuard.hpp"
#include "Requests.hpp"
#include "StateJson.hpp"
#include "WindowJson.hpp"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <charconv>

namespace Server {

namespace {

using nlohmann::json;

constexpr std::chrono::milliseconds ReplyTimeout{30000};

// "no-store" keeps the browser from showing an earlier state of the host in place of the present
// one.
void Send(httplib::Response& response, const Reply& reply) {
    response.status = reply.status;
    for (const auto& [name, value] : reply.headers)
        response.set_header(name, value);
    response.set_header("Cache-Control", "no-store");
    response.set_content(reply.body, reply.contentType);
}

// Null means the header is absent, which is different from an empty value. The pointer leads into
// the request and is good only as long as that is.
const std::string* Header(const httplib::Request& request, const char* name) {
    const auto found = request.headers.find(name);
    return found == request.headers.end() ? nullptr : &found->second;
}

// The transcript line the page has read up to: ?from=N, default 0.
std::size_t TranscriptFrom(const httplib::Request& request) {
    if (!request.has_param("from"))
        return 0;
    const std::string text = request.get_param_value("from");
    std::size_t from = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), from);
    // The number must fill the whole parameter: "12" passes, while "12x", "-1", an empty value and
    // a number too large for size_t are answered 400.
    if (error != std::errc() || end != text.data() + text.size())
        throw ApiError(400, "parameter \"from\": expected a transcript line number, saw " + Quoted(text));
    return from;
}

// The window of ?window=ID.
Int16 PictureWindow(const httplib::Request& request) {
    const std::string text = request.get_param_value("window");
    int id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    // A missing parameter reads as empty text and is refused too. The upper bound keeps the cast
    // to Int16 from changing the value: 40000 fits the int but is refused here.
    if (error != std::errc() || end != text.data() + text.size() || id <= 0 || id > 32767)
        throw ApiError(400, "parameter \"window\": expected a window's resource id, saw " + Quoted(text));
    return static_cast<Int16>(id);
}

Reply ScriptReply(PageContext& context) {
    if (ModalDepth() > 0)
        return ErrorReply(
            409, "a modal window waits for the user: close it before saving the session as a script");
    std::vector<std::string> written;
    for (const ChangeSummary& change : ChangeSummaries(context.host.GetTranscript()))
        written.push_back(change.combination);
    return Reply{200,
                 "text/plain; charset=utf-8",
                 context.script.Text(context.host, written),
                 {{"Content-Disposition", "attachment; filename=\"session.qmr\""}}};
}

// A failed action is answered 409 but still carries the new state, since the command may have
// changed something before it failed. `error` repeats the first failure for a caller that shows
// only one.
Reply ActionReply(PageContext& context, const std::string& line, const ActionOutcome& outcome,
                  std::size_t from) {
    json body{{"ok", outcome.failures.empty()},
              {"line", line},
              {"failures", outcome.failures},
              {"state", StateJson(context, from)}};
    if (!outcome.failures.empty())
        body["error"] = outcome.failures.front();
    return Reply{outcome.failures.empty() ? 200 : 409, "application/json", JsonText(body), {}};
}

void AddAssets(httplib::Server& http) {
    for (const PageAsset& asset : PageAssets()) {
        // The handler keeps a reference to the asset, so the list behind PageAssets() must live as
        // long as the routes.
        const auto serve = [&asset](const httplib::Request&, httplib::Response& response) {
            response.set_header("Cache-Control", "no-store");
            response.set_content(reinterpret_cast<const char*>(asset.bytes), asset.size, asset.contentType);
        };
        http.Get(asset.path, serve);
        if (std::string_view(asset.path) == "/index.html")
            http.Get("/", serve);
    }
    // Browsers ask for it unbidden; the page has none.
    http.Get("/favicon.ico",
             [](const httplib::Request&, httplib::Response& response) { response.status = 204; });
}

// Runs a handler so that nothing it throws leaves it: an ApiError is its answer, anything else the server's
// own fault (500).
template <class Handle>
void Answer(httplib::Response& response, Handle&& handle) {
    try {
        handle();
    } catch (const ApiError& error) {
        Send(response, ErrorReply(error));
    } catch (const std::exception& error) {
        Send(response, ErrorReply(500, "the request failed inside the server: " + Printable(error.what())));
    }
}

} // namespace

// `context` and `port` are references to the caller's variables and are read only when a request
// or its job runs, so the routes can be added before either has its final value. `context` must be
// set before the first job that uses it runs, and all four arguments must outlive the handlers.
void AddRoutes(httplib::Server& http, UiQueue& queue, PageContext* const& context, const int& port) {
    // The gate refuses larger bodies before they arrive (ConnectionGate.hpp).
    http.set_payload_max_length(std::size_t{64} * 1024);
    http.set_pre_routing_handler([&port](const httplib::Request& request, httplib::Response& response) {
        auto handled = httplib::Server::HandlerResponse::Unhandled;
        Answer(response, [&] {
            if (const auto refusal =
                    RequestRefusal(Header(request, "Host"), Header(request, "Origin"), port)) {
                Send(response, ErrorReply(403, *refusal));
                handled = httplib::Server::HandlerResponse::Handled;
            }
        });
        // If the check itself throws, Answer has set status 500 while `handled` still says
        // Unhandled. Testing the status stops such a request here, so that it does not go on to a
        // route unchecked.
        return response.status >= 500 ? httplib::Server::HandlerResponse::Handled : handled;
    });
    AddAssets(http);

    const auto call = [&queue](httplib::Response& response, Job job) {
        Send(response, queue.Call(std::move(job), ReplyTimeout));
    };
    // `call` is captured by copy because it is a local that ends with AddRoutes; what is captured
    // by reference belongs to the caller.
    http.Get("/api/state", [&, call](const httplib::Request& request, httplib::Response& response) {
        Answer(response, [&] {
            // Read before the job is made, so a bad parameter is answered 400 without troubling
            // the user-interface thread.
            const std::size_t from = TranscriptFrom(request);
            Job job;
            job.query = [&context, from] {
                return Reply{200, "application/json", JsonText(StateJson(*context, from)), {}};
            };
            call(response, std::move(job));
        });
    });
    // Answered here, without the user-interface thread: a page asks it often to learn that it is behind.
    http.Get("/api/version", [&queue](const httplib::Request&, httplib::Response& response) {
        Send(response, Reply{200, "application/json", JsonText(json{{"version", queue.Changes()}}), {}});
    });
    http.Get("/api/picture", [&, call](const httplib::Request& request, httplib::Response& response) {
        Answer(response, [&] {
            const Int16 id = PictureWindow(request);
            Job job;
            // The picture is made in a job because only the user-interface thread may touch the
            // toolkit. As a query it can also be answered while a dialog waits.
            job.query = [id] {
                std::string png = WindowPng(id);
                if (png.empty())
                    return ErrorReply(404, "no window " + std::to_string(id) + " is on screen");
                return Reply{200, "image/png", std::move(png), {}};
            };
            call(response, std::move(job));
        });
    });
    http.Get("/api/script", [&, call](const httplib::Request&, httplib::Response& response) {
        Job job;
        job.query = [&context] { return ScriptReply(*context); };
        call(response, std::move(job));
    });
    // The pattern takes everything after "/api/", slashes included, so the text is looked up in
    // ActionRoutes() and answered 404 unless it is listed there.
    http.Post(R"(/api/(.+))", [&, call](const httplib::Request& request, httplib::Response& response) {
        Answer(response, [&] {
            const std::string route = request.matches[1];
            const auto& routes = ActionRoutes();
            if (std::find(routes.begin(), routes.end(), route) == routes.end())
                throw ApiError(404, "no such action: POST " + Printable(request.path));
            const std::size_t from = TranscriptFrom(request);
            // `action` writes the line and `finish` reads it. Shared ownership keeps it alive for
            // both, even if the handler has stopped waiting by then.
            auto line = std::make_shared<std::string>();
            Job job;
            // The body is parsed here, as the lambda is built on the HTTP thread, so an error in
            // it is answered before anything is queued. ActionLine waits for the job because it
            // reads the context.
            job.action = [&context, route, body = ParseBody(request.body), line] {
                *line = ActionLine(route, body, *context);
                return CommandOf(*line);
            };
            job.finish = [&context, line, from](const ActionOutcome& outcome) {
                return ActionReply(*context, *line, outcome, from);
            };
            call(response, std::move(job));
        });
    });
    // httplib calls these outside its own guard: they must not throw.
    http.set_error_handler([](const httplib::Request& request, httplib::Response& response) {
        // httplib calls this for every error status, also for replies that Send has already
        // filled; those keep their own text.
        if (!response.body.empty())
            return;
        Answer(response, [&] {
            Send(response, ErrorReply(response.status, response.status == 404
                                                           ? "no such route: " + Printable(request.method) +
                                                                 " " + Printable(request.path)
                                                           : "the request failed"));
        });
    });
    // Reached by what the handlers without Answer let through, such as those of /api/version and
    // /api/script.
    http.set_exception_handler([](const httplib::Request&, httplib::Response& response,
                                  const std::exception_ptr&) {
        Answer(response, [&] { Send(response, ErrorReply(500, "the request failed inside the server")); });
    });
}

} // namespace Server
