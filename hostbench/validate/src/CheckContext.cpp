#include "Validate/Check.hpp"

#include "checks/Refusals.hpp"
#include "checks/Steps.hpp"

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

void HostEnd::operator()(Bench::Host* host) const {
    try {
        if (context != nullptr && host->GetPhase() == Bench::Phase::Running) {
            context->Unit("ReleaseAddOn as the host ends");
            host->Release();
        }
        if (context != nullptr && host->IsLoaded()) {
            context->Unit("unloading the module as the host ends");
            host->Unload();
        }
    } catch (...) {
        // A call into the module still under way (a modal window's step source): the host's end sees to it.
    }
    delete host;
}

CheckContext::CheckContext(const Settings& settings, Channel& channel)
    : settings(settings), channel(channel), listener(std::make_unique<TranscriptToChannel>(channel)) {}

CheckContext::~CheckContext() = default;

void CheckContext::Unit(const std::string& what) {
    channel.Unit(what);
}

HostHandle CheckContext::MakeHost(Bench::Project project, Bench::HostOptions options) {
    HostHandle host(new Bench::Host(std::move(project)), HostEnd{this});
    host->SetOptions(options);
    host->GetTranscript().AddListener(listener.get());
    return host;
}

std::vector<std::string> CheckContext::RecentLines(std::size_t count) const {
    return channel.RecentLines(count);
}

ChildEnd CheckContext::Isolate(const std::string& unit, const ChildJob& job,
                               std::optional<std::chrono::milliseconds> limit) {
    channel.Unit(unit, true);
    ChildTask task{job, settings, ChildLimits{}, nullptr};
    task.limits.unit = limit.value_or(settings.unitLimit);
    // Each unit the child begins is progress of this one's: the parent's limit starts anew with it.
    task.onUnit = [this, &unit](const std::string& childUnit) {
        channel.Unit(unit + ", " + childUnit, true);
    };
    ChildEnd end = RunIsolated(task);
    childrenPeakKiB = std::max(childrenPeakKiB, end.peakKiB);
    Unit(unit);
    return end;
}

void CheckContext::IsolateAsGiven(
    const std::function<std::optional<std::pair<std::string, ChildJob>>(std::size_t)>& next,
    const std::function<void(std::size_t, ChildEnd)>& ended) {
    std::vector<std::string> units;
    RunIsolatedAsGiven(
        settings.parallelChildren,
        [&](std::size_t index) -> std::optional<ChildTask> {
            auto job = next(index);
            if (!job)
                return std::nullopt;
            units.push_back(job->first);
            ChildTask task{std::move(job->second), settings, ChildLimits{}, nullptr};
            task.limits.unit = settings.unitLimit;
            // Each unit a child begins is progress of this one's: the parent's limit starts anew with it.
            task.onUnit = [this, unit = units.back()](const std::string& childUnit) {
                channel.Unit(unit + ", " + childUnit, true);
            };
            return task;
        },
        [&](std::size_t index) { channel.Unit(units[index], true); },
        [&](std::size_t index, ChildEnd end) {
            childrenPeakKiB = std::max(childrenPeakKiB, end.peakKiB);
            ended(index, std::move(end));
        });
}

void CheckContext::IsolateEach(const std::vector<std::pair<std::string, ChildJob>>& jobs,
                               const std::function<bool(std::size_t, ChildEnd)>& ended) {
    bool more = true;
    IsolateAsGiven(
        [&](std::size_t index) -> std::optional<std::pair<std::string, ChildJob>> {
            if (!more || index >= jobs.size())
                return std::nullopt;
            return jobs[index];
        },
        [&](std::size_t index, ChildEnd end) { more = ended(index, std::move(end)) && more; });
}

std::optional<std::string> LoadCleanly(CheckContext& context, Bench::Host& host, const std::string& unit) {
    if (auto failure = LoadStepByStep(context, host, unit, Registrations::AllGoThrough))
        return failure;
    if (host.GetPhase() != Bench::Phase::Running)
        return std::string("the module is not running after Initialize");
    return std::nullopt;
}

Outcome ChildWentWrong(const ChildEnd& end, const std::string& what) {
    Outcome outcome;
    outcome.verdict = end.kind == ChildEnd::Kind::TimedOut ? Verdict::TimedOut : Verdict::Crashed;
    outcome.detail = what + end.why;
    outcome.lastLines = end.lastLines;
    outcome.output = end.output;
    outcome.sanitizerReport = end.sanitizerReport;
    outcome.signal = end.signal;
    return outcome;
}

Outcome NotLoadedAsBefore(const std::string& why) {
    return Outcome::Fail("the module did not load as it did for loading.steps: " + why);
}

Outcome RunCheckBody(const CheckDefinition& check, CheckContext& context) {
    try {
        return check.run(context);
    } catch (const std::exception& error) {
        return Outcome::Fail(std::string("the check could not go on: ") + error.what(),
                             context.RecentLines());
    }
}

} // namespace Validate
