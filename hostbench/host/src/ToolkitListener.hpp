// Puts what happens on screen into the transcript: windows opened, closed, shown and hidden, alerts with
// their texts, resources that failed to load, and the toolkit's failures.
#pragma once

#include <Bench/Host.hpp>
#include <DG/Driver.hpp>

namespace Bench {

class ToolkitListener : public DG::Driver::Listener {
public:
    explicit ToolkitListener(Host::State& state) : state(state) {}

    void WindowOpened(const DG::Driver::WindowRef& window) override;
    void WindowClosed(const DG::Driver::WindowRef& window) override;
    void WindowShown(const DG::Driver::WindowRef& window) override;
    void WindowHidden(const DG::Driver::WindowRef& window) override;
    void AlertShown(const DG::Driver::AlertView& alert) override;
    void AlertAcknowledged(const DG::Driver::AlertView& alert, int button) override;
    void AlertMissing(Int16 id) override;
    void DialogMissing(Int16 id, const std::string& reason) override;
    void Failure(const std::string& what) override;
    // The module's code runs: its allocations count (AllocationCounting).
    void NotificationStarted() override;
    void NotificationFinished() override;

private:
    void Window(const char* what, const DG::Driver::WindowRef& window, bool withSize);

    Host::State& state;
};

// "alert 31021" is the label's; this is the rest: `31021 title "…" main "…" detail "…" buttons "OK"`.
std::string DescribeAlert(const DG::Driver::AlertView& alert);

} // namespace Bench
