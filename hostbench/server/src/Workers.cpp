/*
 * Runs queued jobs on a fixed set of threads, taking the oldest first. The mutex guards the deque
 * and the stopped flag, but is released while a job runs, so a job may itself call Add.
 */
#include "Workers.hpp"

namespace Server {

Workers::Workers(std::size_t count) {
    threads.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        threads.emplace_back([this] { Work(); });
}

Workers::~Workers() {
    Stop();
}

void Workers::Add(std::function<void()> job) {
    {
        std::lock_guard lock(mutex);
        if (stopped)
            return;
        jobs.push_back(std::move(job));
    }
    ready.notify_one();
}

void Workers::Stop() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex);
        stopped = true;
        dropped.swap(jobs);
    }
    ready.notify_all();
    // The test lets Stop run twice, as when the destructor follows an explicit call: threads
    // already joined are passed over.
    for (std::thread& thread : threads)
        if (thread.joinable())
            thread.join();
}

void Workers::Work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex);
            ready.wait(lock, [this] { return stopped || !jobs.empty(); });
            if (stopped)
                return;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        job();
    }
}

} // namespace Server
