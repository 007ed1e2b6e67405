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
        // For the line editor: Ctrl-C is held back but while WaitForInput waits, so that one pressed at any
        // moment of reading a line ends the wait, before the read or during it. No second press ends the
        // process.
        LineEditor,
    };

    explicit CtrlC(Mode mode);
    ~CtrlC();
    CtrlC(const CtrlC&) = delete;
    CtrlC& operator=(const CtrlC&) = delete;

    // Whether Ctrl-C was pressed since the latest one was made.
    static bool Pressed();
    // Waits until `fd` can be read: true, or false when Ctrl-C was pressed (or the wait failed). For the
    // LineEditor mode.
    static bool WaitForInput(int fd);

private:
    struct sigaction previous {};
    sigset_t previousMask{};
    bool previousSecondPressEnds;
};

} // namespace Cli
