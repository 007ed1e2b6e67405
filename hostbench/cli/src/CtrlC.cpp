#include "CtrlC.hpp"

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

} // namespace

CtrlC::CtrlC(Mode mode) : previousSecondPressEnds(secondPressEnds != 0) {
    pressed = 0;
    secondPressEnds = mode == Mode::EndAtNextLine ? 1 : 0;
    struct sigaction action {};
    action.sa_handler = OnCtrlC;
    sigemptyset(&action.sa_mask);
    action.sa_flags = mode == Mode::EndAtNextLine ? SA_RESTART : 0;
    sigaction(SIGINT, &action, &previous);
}

CtrlC::~CtrlC() {
    sigaction(SIGINT, &previous, nullptr);
    secondPressEnds = previousSecondPressEnds ? 1 : 0;
}

bool CtrlC::Pressed() {
    return pressed != 0;
}

} // namespace Cli
