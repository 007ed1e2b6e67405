/*
 * Carries each request from the thread in Call to the thread that loops on Take, and the reply
 * back through the job's promise. One mutex guards the deque and the closed flag. Closing is
 * final, since nothing resets the flag: Call then answers 503 and Take returns nothing.
 */
#include "UiQueue.hpp"

#include "Quoting.hpp"

#include <nlohmann/json.hpp>

namespace Server {

namespace {

const char* const StoppingMessage = "the server is stopping: the host has quit";

} // namespace

Reply ErrorReply(int status, const std::string& message) {
    return Reply{status, "application/json", JsonText(nlohmann::json{{"error", message}}), {}};
}

Reply ErrorReply(const ApiError& error) {
    nlohmann::json body{{"error", error.what()}};
    if (dynamic_cast<const StaleView*>(&error) != nullptr)
        body["stale"] = true;
    return Reply{error.status, "application/json", JsonText(body), {}};
}

void Job::Answer(Reply answer) const {
    try {
        reply->set_value(std::move(answer));
    } catch (const std::future_error&) {
        // Answered already; the first answer stands.
    }
}

Reply UiQueue::Call(Job job, std::chrono::milliseconds timeout) {
    // Taken before the job is moved into the deque, which leaves job.reply null here.
    std::future<Reply> answer = job.reply->get_future();
    {
        std::lock_guard lock(mutex);
        if (closed)
            return ErrorReply(503, StoppingMessage);
        jobs.push_back(std::move(job));
    }
    ready.notify_one();
    // A job that times out stays queued and may still run; its late answer goes into a promise
    // whose future is gone.
    if (answer.wait_for(timeout) != std::future_status::ready)
        return ErrorReply(503, "the host did not answer in time: it is still busy with an earlier request");
    return answer.get();
}

std::optional<Job> UiQueue::Take() {
    std::unique_lock lock(mutex);
    ready.wait(lock, [this] { return closed || !jobs.empty(); });
    if (closed)
        return std::nullopt;
    Job job = std::move(jobs.front());
    jobs.pop_front();
    return job;
}

void UiQueue::Close() {
    std::deque<Job> left;
    {
        std::lock_guard lock(mutex);
        closed = true;
        // Swapped out so that the answers are given without holding the mutex.
        left.swap(jobs);
    }
    ready.notify_all();
    for (const Job& job : left)
        job.Answer(ErrorReply(503, StoppingMessage));
}

bool UiQueue::IsClosed() const {
    std::lock_guard lock(mutex);
    return closed;
}

} // namespace Server
