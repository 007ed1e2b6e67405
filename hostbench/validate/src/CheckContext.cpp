/*
 * Gives a check's body its hosts, its units of work and its nested children, and wraps the body so
 * that its outcome can be reported. Transcript lines flow from a host through the listener into
 * the channel's ring. Before a check that needs a loaded module runs, a trial load happens in a
 * nested child, and a bad one turns the check into a skip.
 */
#include "Validate/Check.hpp"

#include <Bench/Error.hpp>
#include <Bench/Module.hpp>
#include <Bench/ProjectFile.hpp>

namespace Validate {

class CheckContext::TranscriptToChannel : public Bench::TranscriptListener {
public:
    explicit TranscriptToChannel(Channel& channel) : channel(channel) {}
    void LineAdded(const Bench::Line& line) override { channel.Line(line.Format()); }

private:
    Channel& channel;
};

Bench::HostOptions CheckHostOptions() {
    Bench::HostOptions options;
    options.traceServiceCalls = true;
    options.checkProcessState = false;
    return options;
}

CheckContext::CheckContext(const Settings& settings, Channel& channel)
    : settings(settings), channel(channel), listener(std::make_unique<TranscriptToChannel>(channel)) {}

// Defined here because the unique_ptr member needs the complete TranscriptToChannel, which the
// header just declares.
CheckContext::~CheckContext() = default;

void CheckContext::Unit(const std::string& what) {
    channel.Unit(what);
}

std::unique_ptr<Bench::Host> CheckContext::MakeHost(Bench::Project project, Bench::HostOptions options) {
    auto host = std::make_unique<Bench::Host>(std::move(project));
    host->SetOptions(options);
    // The listener stays owned by the context and the host gets a plain pointer, so the context
    // should outlive the hosts it makes.
    host->GetTranscript().AddListener(listener.get());
    return host;
}

std::vector<std::string> CheckContext::RecentLines(std::size_t count) const {
    return channel.RecentLines(count);
}

ChildEnd CheckContext::Isolate(const std::string& unit,
                               const std::function<std::string(CheckContext&)>& body) {
    // Marked as waiting, so with a unit limit of 10 s this process gets 22 s and the nested
    // child's own timeout comes first.
    channel.Unit(unit, true);
    const Settings& own = settings;
    ChildLimits limits;
    limits.unit = settings.unitLimit;
    // Each unit the child begins is progress of this one's: the parent's limit starts anew with it.
    ChildEnd end = RunIsolated(
        [&own, &body](Channel& childChannel) {
            // The nested context writes to the nested child's channel and ring, so its transcript
            // is found in the returned ChildEnd, not in RecentLines of this context.
            CheckContext child(own, childChannel);
            return body(child);
        },
        limits, [this, &unit](const std::string& childUnit) { channel.Unit(unit + ", " + childUnit, true); });
    // The nested child is gone: announcing the unit again, unmarked, restarts the clock and
    // returns to the ordinary limit.
    Unit(unit);
    return end;
}

std::optional<std::string> LoadCleanly(Bench::Host& host, const std::filesystem::path& module) {
    try {
        host.Load(module);
    } catch (const Bench::Error& error) {
        return std::string(error.what());
    }
    // A load can fail without throwing, so the host's own failure is asked for next, and before
    // the phase, so that its reason wins over the general message about declining.
    if (host.HasFailed())
        return *host.FailureReason();
    if (host.GetPhase() != Bench::Phase::Running)
        return std::string("the module declined to load (DescribeAddOn returned ") +
               std::to_string(host.Description().loadBehaviour) + ")";
    return std::nullopt;
}

namespace {

// In a child of its own, so that whatever the module does to the process stays out of the check.
std::optional<std::string> WhyNotCleanlyLoaded(CheckContext& context) {
    const ChildEnd end =
        context.Isolate("a first load, to see that the module loads cleanly", [](CheckContext& child) {
            const auto host = child.MakeHost(Bench::SampleProject());
            return LoadCleanly(*host, child.GetSettings().module).value_or("");
        });
    // A trial that crashed or ran out of time has no result to read, so the description of its end
    // serves as the reason.
    if (end.kind != ChildEnd::Kind::Finished)
        return end.why;
    if (end.result.empty())
        return std::nullopt;
    return end.result;
}

} // namespace

Outcome RunCheckBody(const CheckDefinition& check, CheckContext& context) {
    try {
        if (check.needsCleanLoad)
            if (auto why = WhyNotCleanlyLoaded(context))
                return Outcome::Skip("the module does not load cleanly: " + *why);
        // The trial load left no module in this process; the body does its own loading. An
        // exception from it, or from starting the trial's child, becomes a failure below with the
        // latest transcript lines.
        return check.run(context);
    } catch (const std::exception& error) {
        return Outcome::Fail(std::string("the check could not go on: ") + error.what(),
                             context.RecentLines());
    }
}

} // namespace Validate
