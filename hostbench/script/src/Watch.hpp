// Hears the transcript and the toolkit for the runner: alerts as the user saw them, and the failures and
// misbehaviours that a run must not pass over, each with the place in the script that caused it.
#pragma once

#include <Bench/Transcript.hpp>
#include <DG/Driver.hpp>

#include <functional>
#include <string>
#include <vector>

namespace Script {

struct SeenAlert {
    std::size_t at; // the transcript's size when the alert came up
    DG::Driver::AlertView view;
};

struct ReportedFailure {
    std::size_t at;
    std::string text;  // the transcript line's text
    std::string where; // the command that was under way: "x.qmr:12"
    bool claimed = false;
};

class Watch : public Bench::TranscriptListener, public DG::Driver::Listener {
public:
    // `where` names the command under way when something is reported.
    Watch(Bench::Transcript& transcript, std::function<std::string()> where);
    ~Watch() override;
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // Lines go to `out` as they are written (null: nowhere).
    void PrintTo(std::ostream* out) { this->out = out; }

    // The toolkit's next failure report gets this explanation appended: "...; <explanation>".
    void ExplainNextFailure(std::string explanation) { pendingExplanation = std::move(explanation); }

    const std::vector<SeenAlert>& Alerts() const { return alerts; }
    std::vector<ReportedFailure>& Failures() { return failures; }
    // Lets go of the alerts and the claimed failures from before `position`, which no check can ask for any
    // more; a failure nobody claimed stays until it is reported.
    void ForgetBefore(std::size_t position);

    void LineAdded(const Bench::Line& line) override;

    // The toolkit's reports go on to the listener that was installed before (the host's).
    void WindowOpened(const DG::Driver::WindowRef& window) override;
    void WindowClosed(const DG::Driver::WindowRef& window) override;
    void WindowShown(const DG::Driver::WindowRef& window) override;
    void WindowHidden(const DG::Driver::WindowRef& window) override;
    void AlertShown(const DG::Driver::AlertView& alert) override;
    void AlertAcknowledged(const DG::Driver::AlertView& alert, int button) override;
    void AlertMissing(Int16 id) override;
    void DialogMissing(Int16 id, const std::string& reason) override;
    void Failure(const std::string& what) override;
    void NotificationStarted() override;
    void NotificationFinished() override;

private:
    Bench::Transcript& transcript;
    std::function<std::string()> where;
    DG::Driver::Listener* previous;
    std::ostream* out = nullptr;
    std::vector<SeenAlert> alerts;
    std::vector<ReportedFailure> failures;
    std::string pendingExplanation;
    std::string explanation; // for the failure lines written while the toolkit reports
};

} // namespace Script
