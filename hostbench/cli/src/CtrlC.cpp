#include "CtrlC.hpp"

#include <cerrno>
#include <poll.h>
#include <pthread.h>

namespace Cli {

namespace {

// A signal handler can reach nothing but flags of static storage.
volatile std::sig_atomic_t pressed = 0;
volatile std::sig_atomic_t secondPressEnds = 0;

extern "C" void OnCtrlC(int signalNumber) {
    if (pressed != 0 && secondPressEnds != 0) {
        std::signal(signalNumber, SIG_DFL);
        std::raise(signalNumber);
        return;
    }
    pressed = 1;
}

sigset_t OnlyCtrlC() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    return set;
}

} // namespace

CtrlC::CtrlC(Mode mode) : previousSecondPressEnds(secondPressEnds != 0) {
    pressed = 0;
    secondPressEnds = mode == Mode::EndAtNextLine ? 1 : 0;
    struct sigaction action {};
    action.sa_handler = OnCtrlC;
    sigemptyset(&action.sa_mask);
    action.sa_flags = mode == Mode::EndAtNextLine ? SA_RESTART : 0;
    sigaction(SIGINT, &action, &previous);
    const sigset_t held = OnlyCtrlC();
    pthread_sigmask(SIG_BLOCK, mode == Mode::LineEditor ? &held : nullptr, &previousMask);
}

CtrlC::~CtrlC() {
    // A Ctrl-C held back until now reaches this one's handler, not the one before.
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    sigaction(SIGINT, &previous, nullptr);
    secondPressEnds = previousSecondPressEnds ? 1 : 0;
}

bool CtrlC::Pressed() {
    return pressed != 0;
}

bool CtrlC::WaitForInput(int fd) {
    sigset_t open;
    pthread_sigmask(SIG_BLOCK, nullptr, &open);
    sigdelset(&open, SIGINT);
    pollfd input{fd, POLLIN, 0};
    // ppoll lets a held-back Ctrl-C in only while it waits, so none can come between the check and the wait.
    while (pressed == 0) {
        if (ppoll(&input, 1, nullptr, &open) >= 0)
            return true;
        if (errno != EINTR)
            return false;
    }
    return false;
}

} // namespace Cli
