// What several checks do with a loaded module: call into it step by step, each step a unit of work, and
// stop at the first misbehaviour the host saw.
#pragma once

#include "Validate/Check.hpp"

#include <DG/Driver.hpp>

#include <functional>
#include <optional>
#include <string>

namespace Validate {

// Runs `step` as a unit named `what`. Nothing when the host saw no new misbehaviour and `step` found nothing
// wrong (it returns what it found wrong, or nothing); else "<what>: <the first misbehaviour>".
std::optional<std::string> RunStep(CheckContext& context, Bench::Host& host, const std::string& what,
                                   const std::function<std::optional<std::string>()>& step);

// The same failure as an outcome, with the last transcript lines.
Outcome FailedAt(CheckContext& context, const std::string& what);

// "0x000C00E7".
std::string Hex32(UInt32 value);

// "0x81060001 = -2130313215 (APIERR_NOTHANDEDOVER)" unless `code` is `expected`.
std::optional<std::string> Expect(const char* call, Int32 code, Int32 expected);

// What the host does to a running module by itself, each once: every subscribed named event, the palette
// messages 1 to 7 to each registered window (showing first), every menu command; by name.
std::vector<std::pair<std::string, std::function<void()>>> HostActions(Bench::Host& host);

// A user ending the window in front: an alert with its first button; a dialog with its close box, and when
// that leaves it open, with a button that cancels. One object for the windows of one step source.
class UserClosing {
public:
    // False when nothing is left to try: the dialog stays, and the toolkit reports it.
    bool Close(Bench::Host& host, const DG::Driver::WindowRef& front);

private:
    long long lastSerial = 0;
    int attempts = 0;
};

// While alive, answers every alert the module shows with its first button and closes every modal dialog it
// opens (its close box, then a button that cancels), so that checks which are not about windows can run
// menu commands.
class WindowCloser {
public:
    explicit WindowCloser(Bench::Host& host);
    ~WindowCloser();
    WindowCloser(const WindowCloser&) = delete;
    WindowCloser& operator=(const WindowCloser&) = delete;

private:
    bool Step();

    Bench::Host& host;
    std::function<bool()> previous;
    UserClosing closing;
};

} // namespace Validate
