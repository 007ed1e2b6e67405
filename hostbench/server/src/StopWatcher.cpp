#include "Server/StopWatcher.hpp"

#include <Bench/Error.hpp>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <thread>
#include <unistd.h>

namespace Server {

struct StopWatcher::Watch {
    // The members are set up in this order and released in reverse.
    sigset_t previousMask{};
    int signals = -1; // a signalfd for SIGINT and SIGTERM
    int wake = -1;    // an eventfd that ends the watch
    std::thread thread;
};

namespace {

[[noreturn]] void Fail(const char* what) {
    throw Bench::Error(std::string("cannot watch for Ctrl-C and the end of input: ") + what + ": " +
                       std::strerror(errno));
}

// Reads what standard input offers; false once it has ended (or cannot be read).
bool InputGoesOn() {
    char buffer[256];
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    return got > 0 || (got < 0 && (errno == EINTR || errno == EAGAIN));
}

void WatchUntilStop(int signals, int wake, const std::function<void()>& stop) {
    pollfd watched[3] = {{signals, POLLIN, 0}, {wake, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        if (poll(watched, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (watched[1].revents != 0)
            return; // the watcher is going away: no stop
        if (watched[0].revents != 0)
            break;
        if (watched[2].revents != 0 && !InputGoesOn())
            break;
    }
    stop();
}

// Closes what the watch holds and gives the thread its old signal mask back.
void Release(StopWatcher::Watch& watch) {
    if (watch.signals >= 0)
        close(watch.signals);
    if (watch.wake >= 0)
        close(watch.wake);
    pthread_sigmask(SIG_SETMASK, &watch.previousMask, nullptr);
}

} // namespace

StopWatcher::StopWatcher(std::function<void()> stop) : watch(std::make_unique<Watch>()) {
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGINT);
    sigaddset(&mask, SIGTERM);
    if (pthread_sigmask(SIG_BLOCK, &mask, &watch->previousMask) != 0)
        Fail("pthread_sigmask");
    watch->signals = signalfd(-1, &mask, SFD_CLOEXEC);
    watch->wake = eventfd(0, EFD_CLOEXEC);
    if (watch->signals < 0 || watch->wake < 0) {
        const int error = errno;
        Release(*watch);
        errno = error;
        Fail("signalfd");
    }
    watch->thread = std::thread(WatchUntilStop, watch->signals, watch->wake, std::move(stop));
}

StopWatcher::~StopWatcher() {
    if (!watch)
        return;
    if (watch->thread.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(watch->wake, &one, sizeof one);
        watch->thread.join();
    }
    Release(*watch);
}

} // namespace Server
