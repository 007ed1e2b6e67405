/*
 * Registers the page's files and its JSON API on the HTTP server and turns each API request into a
 * Job. The pre-routing check sees a request first; files are then answered directly, while API
 * handlers check the parameters, queue a job and send the Reply that comes back. A reading job has
 * a `query`; an acting one has an `action` that makes the command and a `finish` that makes the
 * answer. The handlers keep references to the queue, the context pointer and the port, so those
 * must outlive them.
 */
#include "HttpFront.hpp"

#include "ChangeSummaries.hpp"
#include "PageAssets.hpp"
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
// 65536 bytes, the longest request body accepted.
constexpr std::size_t MaxBody = std::size_t{64} * 1024;

void Send(httplib::Response& response, const Reply& reply) {
    response.status = reply.status;
    for (const auto& [name, value] : reply.headers)
        response.set_header(name, value);
    response.set_header("Cache-Control", "no-store");
    response.set_content(reply.body, reply.contentType);
}

// The pointer leads into the request's own headers and is good only as long as the request. Null
// means the header is absent, which differs from an empty value.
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
    // The whole text must be digits: "12x" stops at the x and is refused, as are an empty text,
    // "-1" and a number too large for size_t.
    if (error != std::errc() || end != text.data() + text.size())
        throw ApiError(400, "parameter \"from\": expected a transcript line number, saw \"" + text + "\"");
    return from;
}

json ParseBody(const httplib::Request& request) {
    // An empty body counts as {}, so a route that takes no fields can be posted without one.
    if (request.body.empty())
        return json::object();
    try {
        return json::parse(request.body);
    } catch (const json::parse_error& error) {
        throw ApiError(400, std::string("the body is not JSON: ") + error.what());
    }
}

Reply ScriptReply(PageContext& context) {
    if (ModalDepth() > 0)
        return ErrorReply(
            409, "a modal window waits for the user: close it before saving the session as a script");
    std::vector<std::string> written;
    // No start line is given, so the names come from the whole transcript and not only from the
    // part the page has yet to read.
    for (const ChangeSummary& change : ChangeSummaries(context.host.GetTranscript()))
        written.push_back(change.combination);
    return Reply{200,
                 "text/plain; charset=utf-8",
                 context.script.Text(context.host, written),
                 {{"Content-Disposition", "attachment; filename=\"session.qmr\""}}};
}

// The state is taken when the job finishes, so it shows what the command led to. When something
// failed, the first failure is repeated as "error", which gives this reply the same field as the
// other error replies.
Reply ActionReply(PageContext& context, const std::string& line, const ActionOutcome& outcome,
                  std::size_t from) {
    json body{{"ok", outcome.failures.empty()},
              {"line", line},
              {"failures", outcome.failures},
              {"state", StateJson(context, from)}};
    if (!outcome.failures.empty())
        body["error"] = outcome.failures.front();
    return Reply{outcome.failures.empty() ? 200 : 409, "application/json", body.dump(), {}};
}

void AddAssets(httplib::Server& http) {
    for (const PageAsset& asset : PageAssets()) {
        // `asset` refers to an entry of the table behind PageAssets(), not to a loop copy, so the
        // handler may keep the reference as long as that table exists.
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

} // namespace

void AddRoutes(httplib::Server& http, UiQueue& queue, PageContext* const& context, const int& port) {
    http.set_payload_max_length(MaxBody);
    // Runs ahead of the page's files as well as the API; Handled ends the request with the 403.
    // The port is captured by reference because PageServer adds the routes before it has bound
    // one.
    http.set_pre_routing_handler([&port](const httplib::Request& request, httplib::Response& response) {
        if (const auto refusal = RequestRefusal(Header(request, "Host"), Header(request, "Origin"), port)) {
            Send(response, ErrorReply(403, *refusal));
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    AddAssets(http);

    // Each handler captures `call` by copy, since this local is gone by the time requests come.
    // What it refers to, the queue, belongs to the caller and stays.
    const auto call = [&queue](httplib::Response& response, Job job) {
        Send(response, queue.Call(std::move(job), ReplyTimeout));
    };
    http.Get("/api/state", [&, call](const httplib::Request& request, httplib::Response& response) {
        try {
            const std::size_t from = TranscriptFrom(request);
            Job job;
            // The context pointer is null until the session has started, so it is dereferenced
            // inside the job and not in the handler.
            job.query = [&context, from] {
                return Reply{200, "application/json", StateJson(*context, from).dump(), {}};
            };
            call(response, std::move(job));
        } catch (const ApiError& error) {
            Send(response, ErrorReply(error.status, error.what()));
        }
    });
    http.Get("/api/picture", [&, call](const httplib::Request& request, httplib::Response& response) {
        const std::string text = request.get_param_value("window");
        int id = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
        // The upper limit makes the cast to Int16 below lossless. A missing parameter reads as an
        // empty text, fails to parse and gets the same 400.
        if (error != std::errc() || end != text.data() + text.size() || id <= 0 || id > 32767) {
            Send(response, ErrorReply(400, "parameter \"window\": expected a window's resource id, saw \"" +
                                               text + "\""));
            return;
        }
        Job job;
        job.query = [id] {
            std::string png = WindowPng(static_cast<Int16>(id));
            if (png.empty())
                return ErrorReply(404, "no window " + std::to_string(id) + " is on screen");
            return Reply{200, "image/png", std::move(png), {}};
        };
        call(response, std::move(job));
    });
    http.Get("/api/script", [&, call](const httplib::Request&, httplib::Response& response) {
        Job job;
        job.query = [&context] { return ScriptReply(*context); };
        call(response, std::move(job));
    });
    // The pattern takes everything after /api/, slashes included, so "project/open" arrives as one
    // route.
    http.Post(R"(/api/(.+))", [&, call](const httplib::Request& request, httplib::Response& response) {
        try {
            const std::string route = request.matches[1];
            const auto& routes = ActionRoutes();
            // Checked before the body is parsed, so an unknown route gets 404 whatever its body
            // holds.
            if (std::find(routes.begin(), routes.end(), route) == routes.end())
                throw ApiError(404, "no such action: POST " + request.path);
            const std::size_t from = TranscriptFrom(request);
            // Shared by the two closures below: `action` writes the line and `finish` reads it for
            // the reply, so the action has to run first.
            auto line = std::make_shared<std::string>();
            Job job;
            // The body is parsed while the closure is being made, still on the server's thread, so
            // bad JSON is answered with 400 below and never queued. The line itself is made inside
            // the job, because that looks at menus and windows.
            job.action = [&context, route, body = ParseBody(request), line] {
                *line = ActionLine(route, body, *context);
                return CommandOf(*line);
            };
            job.finish = [&context, line, from](const ActionOutcome& outcome) {
                return ActionReply(*context, *line, outcome, from);
            };
            call(response, std::move(job));
        } catch (const ApiError& error) {
            Send(response, ErrorReply(error.status, error.what()));
        }
    });
    // Also called for error replies the handlers made themselves; the test for an empty body
    // leaves their message in place.
    http.set_error_handler([](const httplib::Request& request, httplib::Response& response) {
        if (response.body.empty())
            Send(response,
                 ErrorReply(response.status, response.status == 404
                                                 ? "no such route: " + request.method + " " + request.path
                                                 : "the request failed"));
    });
    // The handlers catch ApiError around their parsing; another exception that escapes one ends
    // here, and its text is not passed on.
    http.set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, const std::exception_ptr&) {
            Send(response, ErrorReply(500, "the request failed inside the server"));
        });
}

} // namespace Server
