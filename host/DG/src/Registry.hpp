// The toolkit's process-wide state: the windows it knows, the stack of modal windows, and what the host
// installed (listener and step source).
#pragma once

#include "WindowState.hpp"

#include <DG/Driver.hpp>

#include <memory>
#include <string>
#include <vector>

namespace DG::detail {

// A user who has not acted in this many steps in a row is taken to have no action left, so a step source that
// keeps answering "one more" without acting cannot hang a modal loop.
constexpr UInt64 MaxStepsWithoutAction = 10000;

class Registry {
public:
    // The one registry. It is never destroyed, so windows that static objects of other modules own may
    // leave it whenever they are destroyed.
    static Registry& Get();

    // Gives `window` its serial number and adds it, newest last.
    Int64 Add(WindowState& window);
    void Remove(WindowState& window) noexcept;
    WindowState* Find(Int64 serial) const;
    const std::vector<WindowState*>& Windows() const { return windows; }

    void PushModal(WindowState& window);
    void PopModal(WindowState& window) noexcept;
    // The modal window in front of all others, or null.
    WindowState* TopModal() const;
    // The window the user acts in: the top modal window, else the palette that came to the front last.
    WindowState* Front() const;
    Int64 NextFrontStamp() { return ++lastFrontStamp; }

    // Handles the close requests that are pending and may be handled now.
    void ProcessPendingCloses();

    // Asks the step source for the user's next action. False when it has none, is missing, or threw (the
    // throw is reported as a failure).
    bool NextStep();
    // Counts an action the driver carried out for the user.
    void CountUserAction() { ++userActions; }
    UInt64 UserActions() const { return userActions; }

    // The list call log (<DG/Driver.hpp>): whether it is on, and the number the next logged call gets.
    void SetListCallLogging(bool on) { listCallLogging = on; }
    bool ListCallLogging() const { return listCallLogging; }
    UInt64 NextLoggedCallNumber() { return nextLoggedCall++; }
    UInt64 LoggedCallMark() const { return nextLoggedCall; }

    // The injected failure of AppendItem (<DG/Driver.hpp>): arms it for the `nth` call from now (0: none),
    // and counts a call, true for the one that is to fail.
    void FailNthAppendItem(UInt64 nth) { appendsUntilFailure = nth; }
    bool AppendItemFails() { return appendsUntilFailure != 0 && --appendsUntilFailure == 0; }

    Driver::Listener* SetListener(Driver::Listener* newListener);
    Driver::StepSource SetStepSource(Driver::StepSource newSource);

    // Calls `tell` with the listener, if there is one; whatever it throws is dropped.
    template <class Tell>
    void TellListener(Tell&& tell) noexcept {
        if (listener == nullptr)
            return;
        try {
            tell(*listener);
        } catch (...) {
            // A listener must not throw; the toolkit carries on without it this once.
        }
    }
    void ReportFailure(const std::string& what) noexcept;

private:
    Registry() = default;

    std::vector<WindowState*> windows;    // oldest first
    std::vector<WindowState*> modalStack; // frontmost last
    Driver::Listener* listener = nullptr; // not owned
    // Shared, so that a step that installs another source does not destroy the one running it, and the
    // source's own state (a by-value capture) lives on from step to step.
    std::shared_ptr<Driver::StepSource> stepSource;
    Int64 nextSerial = 1;
    Int64 lastFrontStamp = 0;
    UInt64 userActions = 0;
    bool listCallLogging = false;
    UInt64 nextLoggedCall = 1;
    UInt64 appendsUntilFailure = 0;
};

} // namespace DG::detail
