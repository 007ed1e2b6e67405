/*
 * Records what goes wrong in a run and brings events from other threads into the transcript.
 * ReceiveLog and ReceiveForeignCall queue under foreignMutex, and FlushForeign later turns the
 * queues into log lines and violations on the host's thread. The lookups return null when nothing
 * matches, while the Require checks throw.
 */
#include "HostState.hpp"

#include <algorithm>

namespace Bench {

Host::State::State(Project project) : project(std::move(project)) {}

void Host::State::Violation(const std::string& what) {
    ++violationCount;
    if (!firstViolation)
        firstViolation = what;
    transcript.Add(LineKind::Check, "violation: " + what);
}

void Host::State::ToolkitFailure(const std::string& what) {
    if (!firstToolkitFailure)
        firstToolkitFailure = what;
    transcript.Add(LineKind::Failure, what);
}

void Host::State::ReceiveLog(const char* text) {
    {
        // The inner block releases the lock before FlushForeign takes the same mutex, which is not
        // recursive.
        const std::lock_guard<std::mutex> lock(foreignMutex);
        pendingLog += text != nullptr ? text : "";
    }
    if (OnHostThread())
        FlushForeign(false);
}

void Host::State::ReceiveForeignCall(Operation operation) {
    const std::lock_guard<std::mutex> lock(foreignMutex);
    foreignCalls.push_back(operation);
}

void Host::State::FlushForeign(bool partialToo) {
    std::vector<std::string> logLines;
    std::vector<Operation> calls;
    {
        const std::lock_guard<std::mutex> lock(foreignMutex);
        // With "a\nb\nc" pending, "a" and "b" are taken, start ends at 4 and "c" stays for the
        // next call, unless partialToo takes it as well.
        std::size_t start = 0;
        for (std::size_t end = pendingLog.find('\n'); end != std::string::npos;
             end = pendingLog.find('\n', start)) {
            logLines.push_back(pendingLog.substr(start, end - start));
            start = end + 1;
        }
        pendingLog.erase(0, start);
        if (partialToo && !pendingLog.empty()) {
            logLines.push_back(pendingLog);
            pendingLog.clear();
        }
        // `calls` is empty, so the swap also clears the queue.
        calls.swap(foreignCalls);
    }
    // The transcript is written after the lock is released, so threads that log needn't wait for
    // it.
    for (std::string& line : logLines)
        transcript.Add(LineKind::Log, std::move(line));
    for (const Operation operation : calls)
        Violation(std::string(OperationName(operation)) + " called from a thread other than the host's");
}

Menu* Host::State::FindMenu(Int16 resourceId) {
    // The pointer is good only until state's menus change.
    const auto found = std::find_if(menus.begin(), menus.end(),
                                    [resourceId](const Menu& menu) { return menu.resourceId == resourceId; });
    return found != menus.end() ? &*found : nullptr;
}

ModelessWindow* Host::State::FindWindow(Int32 referenceId) {
    const auto found =
        std::find_if(windows.begin(), windows.end(), [referenceId](const ModelessWindow& window) {
            return window.referenceId == referenceId;
        });
    return found != windows.end() ? &*found : nullptr;
}

void Host::State::RequireLoaded() const {
    if (!library)
        throw Error("no module is loaded");
}

void Host::State::RequireRunning(const char* what) const {
    if (phase != Phase::Running)
        throw Error(std::string("cannot ") + what + ": the module is not running (" + PhaseName(phase) + ")");
}

} // namespace Bench
