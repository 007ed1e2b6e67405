/*
 * Listens to the transcript and to the toolkit at the same time and keeps what the runner's checks
 * look at later: the alerts shown and the transcript's failure and check lines, each with its
 * transcript position. Every toolkit report is also passed on to the listener this one displaced,
 * if there was one.
 */
#include "Watch.hpp"

#include <ostream>
#include <utility>

namespace Script {

Watch::Watch(Bench::Transcript& transcript, std::function<std::string()> where)
    : transcript(transcript), where(std::move(where)), previous(DG::Driver::SetListener(this)) {
    transcript.AddListener(this);
}

// Puts the displaced listener back, so watches that overlap must end in the reverse of the order
// they began.
Watch::~Watch() {
    transcript.RemoveListener(this);
    DG::Driver::SetListener(previous);
}

void Watch::LineAdded(const Bench::Line& line) {
    if (out != nullptr)
        *out << line.Format() << '\n' << std::flush;
    // A failure gets the index of its own line, an alert the index the next line will get: with 5
    // lines, a failure in the newest is at 4, an alert shown now at 5.
    if (line.kind == Bench::LineKind::Failure || line.kind == Bench::LineKind::Check)
        failures.push_back(ReportedFailure{transcript.Size() - 1,
                                           explanation.empty() ? line.text : line.text + "; " + explanation,
                                           where()});
}

void Watch::ForgetBefore(std::size_t position) {
    std::erase_if(alerts, [position](const SeenAlert& alert) { return alert.at < position; });
    std::erase_if(failures, [position](const ReportedFailure& failure) {
        return failure.claimed && failure.at < position;
    });
}

void Watch::WindowOpened(const DG::Driver::WindowRef& window) {
    if (previous != nullptr)
        previous->WindowOpened(window);
}

void Watch::WindowClosed(const DG::Driver::WindowRef& window) {
    if (previous != nullptr)
        previous->WindowClosed(window);
}

void Watch::WindowShown(const DG::Driver::WindowRef& window) {
    if (previous != nullptr)
        previous->WindowShown(window);
}

void Watch::WindowHidden(const DG::Driver::WindowRef& window) {
    if (previous != nullptr)
        previous->WindowHidden(window);
}

void Watch::AlertShown(const DG::Driver::AlertView& alert) {
    alerts.push_back(SeenAlert{transcript.Size(), alert});
    if (previous != nullptr)
        previous->AlertShown(alert);
}

void Watch::AlertAcknowledged(const DG::Driver::AlertView& alert, int button) {
    if (previous != nullptr)
        previous->AlertAcknowledged(alert, button);
}

void Watch::AlertMissing(Int16 id) {
    if (previous != nullptr)
        previous->AlertMissing(id);
}

void Watch::DialogMissing(Int16 id, const std::string& reason) {
    if (previous != nullptr)
        previous->DialogMissing(id, reason);
}

void Watch::NotificationStarted() {
    if (previous != nullptr)
        previous->NotificationStarted();
}

void Watch::NotificationFinished() {
    if (previous != nullptr)
        previous->NotificationFinished();
}

void Watch::Failure(const std::string& what) {
    // The pending text is moved out first, so it serves one report only. Lines that `previous`
    // writes during its call come back through LineAdded, which appends `explanation`; clearing it
    // afterwards keeps it off unrelated failures.
    explanation = std::exchange(pendingExplanation, {});
    if (previous != nullptr)
        previous->Failure(what);
    explanation.clear();
}

} // namespace Script
