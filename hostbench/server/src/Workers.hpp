// The server's workers: a fixed number of threads that answer whole requests, one each at a time. A request
// waits here only for a worker, never for its client (ConnectionGate.hpp).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Server {

class Workers {
public:
    explicit Workers(std::size_t count);
    // Stop().
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // Any thread: the job runs on the next free worker; after Stop() it is dropped.
    void Add(std::function<void()> job);
    // Drops the jobs still waiting, lets the running ones end and joins the threads.
    void Stop();

private:
    void Work();

    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::function<void()>> jobs;
    bool stopped = false;
    std::vector<std::thread> threads;
};

} // namespace Server
