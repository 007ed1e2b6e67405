// The hand-off between the HTTP server's threads and the host's user-interface thread. A request becomes a
// job; the user-interface thread takes the jobs one by one and answers each, so no request ever runs the
// host, the toolkit or the module on its own thread.
#pragma once

#include <Script/Command.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Server {

// An HTTP answer, made on the user-interface thread and sent by the server's thread.
struct Reply {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// What a request refuses to do before anything runs: bad JSON, a missing field, a project number not in the
// list. The status is 4xx; the message says what was wrong and what to do.
class ApiError : public std::runtime_error {
public:
    ApiError(int status, const std::string& message) : std::runtime_error(message), status(status) {}
    int status;
};

// A request made against a window, a row or an item as the page showed it, which is no longer so: another
// page (or tab) has acted since. 409; nothing was done, and the page should draw the state anew.
class StaleView : public ApiError {
public:
    explicit StaleView(const std::string& message) : ApiError(409, message) {}
};

// A JSON reply {"error": message} with the status.
Reply ErrorReply(int status, const std::string& message);
// The reply to the error: {"error": ..., "stale": true} for a StaleView.
Reply ErrorReply(const ApiError& error);

// How an action went: the failures the runner reported while it ran (empty: it was done).
struct ActionOutcome {
    std::vector<std::string> failures;
};

struct Job {
    // A request that only reads: runs on the user-interface thread, even while a modal window waits.
    std::function<Reply()> query;
    // A request that acts: gives the script line's command (or throws ApiError), which the runner then
    // plays; `finish` makes the reply once the user-interface thread waits for the next request again.
    std::function<Script::Command()> action;
    std::function<Reply(const ActionOutcome&)> finish;

    std::shared_ptr<std::promise<Reply>> reply = std::make_shared<std::promise<Reply>>();
    void Answer(Reply answer) const;
};

class UiQueue {
public:
    // Any thread: queues the job and waits for its reply, at most `timeout` (then 503: the host is busy).
    // After Close(): 503 at once.
    Reply Call(Job job, std::chrono::milliseconds timeout);

    // The user-interface thread: the next job, waiting for one; nothing once the queue is closed.
    std::optional<Job> Take();

    // Any thread: Take() returns nothing from now on; the jobs still queued get 503.
    void Close();
    bool IsClosed() const;

    // How often what the page shows may have changed: the user-interface thread counts each change, a page
    // compares it with the number its state came with, from any thread, to learn that it is behind.
    void CountChange() { ++changes; }
    std::uint64_t Changes() const { return changes; }

private:
    mutable std::mutex mutex;
    std::condition_variable ready;
    std::deque<Job> jobs;
    bool closed = false;
    std::atomic<std::uint64_t> changes{0};
};

} // namespace Server
