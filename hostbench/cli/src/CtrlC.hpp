// Ctrl-C as qmr-host's commands take it. A run that writes a storyboard ends at its next line and still
// writes the page of what ran; the shell drops the line being typed and reads on.
#pragma once

#include <csignal>

namespace Cli {

// While one lives, Ctrl-C sets a flag instead of ending the process; the one made last takes it.
class CtrlC {
public:
    enum class Mode {
        // A read or wait that Ctrl-C hits goes on; a second Ctrl-C ends the process as usual, so that a
        // module that never returns cannot keep the user waiting.
        EndAtNextLine,
        // A read that Ctrl-C hits returns at once (the line editor gives up the line); no second press ends
        // the process.
        InterruptReads,
    };

    explicit CtrlC(Mode mode);
    ~CtrlC();
    CtrlC(const CtrlC&) = delete;
    CtrlC& operator=(const CtrlC&) = delete;

    // Whether Ctrl-C was pressed since the latest one was made.
    static bool Pressed();

private:
    struct sigaction previous {};
    bool previousSecondPressEnds;
};

} // namespace Cli
