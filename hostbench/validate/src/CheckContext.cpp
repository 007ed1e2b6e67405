/*
 * Gives a check its hosts, its isolated children and its way of reporting, and turns what goes
 * wrong into an outcome. Transcript lines of each host made here flow through a listener into the
 * channel, which keeps the recent ones for a failure. LoadCleanly takes a host through the loading
 * steps, and HostEnd undoes as much of that as was reached. Hosts keep pointers to the context and
 * its listener, so they must be gone before the context is.
 */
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

// Undoes only what was reached: a host that stopped before Running is not released, but its module
// is still unloaded if loaded. Each call is announced as a unit first, so that a hang in it is
// named. Without a context the host is just deleted.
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

// Defined here because TranscriptToChannel is a complete type only in this file.
CheckContext::~CheckContext() = default;

void CheckContext::Unit(const std::string& what) {
    channel.Unit(what);
}

HostHandle CheckContext::MakeHost(Bench::Project project, Bench::HostOptions options) {
    // The handle owns the host from the start, so an exception in the lines below still ends it
    // through HostEnd.
    HostHandle host(new Bench::Host(std::move(project)), HostEnd{this});
    host->SetOptions(options);
    host->GetTranscript().AddListener(listener.get());
    return host;
}

std::vector<std::string> CheckContext::RecentLines(std::size_t count) const {
    return channel.RecentLines(count);
}

// Announces the unit as one that waits for a child, which allows twice the unit limit plus two
// seconds: 22 s for a limit of 10 s. The child's own timeout can thus be reported first.
ChildEnd CheckContext::Isolate(const std::string& unit, const ChildJob& job) {
    channel.Unit(unit, true);
    ChildTask task{job, settings, ChildLimits{}, nullptr};
    task.limits.unit = settings.unitLimit;
    // Each unit the child begins is progress of this one's: the parent's limit starts anew with it.
    task.onUnit = [this, &unit](const std::string& childUnit) {
        channel.Unit(unit + ", " + childUnit, true);
    };
    ChildEnd end = RunIsolated(task);
    childrenPeakKiB = std::max(childrenPeakKiB, end.peakKiB);
    // Back to the ordinary limit, for what the check does with the child's result.
    Unit(unit);
    return end;
}

namespace {

// A registering entry point answered as the host expects: 0, and every refusal it met reported.
std::optional<std::string> Registered(RefusalWatch& refusals, const char* entryPoint, GSErrCode code) {
    // Looked at before the code, so that an unreported refusal is the failure named even when the
    // entry point returned NoError.
    if (auto unreported = refusals.Unreported(entryPoint, code))
        return unreported;
    return Expect(entryPoint, code, NoError);
}

} // namespace

// Returns nothing on success, else the first failure; the steps after it are not run, and the host
// stays in the phase it reached.
std::optional<std::string> LoadCleanly(CheckContext& context, Bench::Host& host, const std::string& unit) {
    const std::filesystem::path& module = context.GetSettings().module;
    // With the unit "cycle 3" a step is named "cycle 3: Initialize"; with an empty unit just
    // "Initialize".
    const auto named = [&unit](const char* step) {
        return unit.empty() ? std::string(step) : unit + ": " + step;
    };
    RefusalWatch refusals(host);
    const std::pair<const char*, std::function<std::optional<std::string>()>> steps[] = {
        {"loading the module file",
         [&]() -> std::optional<std::string> {
             host.Open(module);
             return std::nullopt;
         }},
        {"SetImportedFuncAddrs", [&] { return Expect("SetImportedFuncAddrs", host.HandOver(), NoError); }},
        {"DescribeAddOn",
         [&]() -> std::optional<std::string> {
             const Int32 behaviour = host.Describe();
             if (behaviour != API_AddOnLoad_Normal)
                 return "the module declined to load (DescribeAddOn returned " + std::to_string(behaviour) +
                        ")";
             return std::nullopt;
         }},
        {"RegisterInterface",
         [&] { return Registered(refusals, "RegisterInterface", host.RegisterInterface()); }},
        {"Initialize", [&] { return Registered(refusals, "Initialize", host.Initialize()); }},
    };
    for (const auto& [what, step] : steps)
        if (auto failure = RunStep(context, host, named(what), step))
            return failure;
    if (host.GetPhase() != Bench::Phase::Running)
        return std::string("the module is not running after Initialize");
    return std::nullopt;
}

Outcome NotLoadedAsBefore(const std::string& why) {
    return Outcome::Fail("the module did not load as it did for loading.steps: " + why);
}

// A std::exception that leaves the check becomes a failure with the recent transcript lines;
// anything else thrown passes through to the caller.
Outcome RunCheckBody(const CheckDefinition& check, CheckContext& context) {
    try {
        return check.run(context);
    } catch (const std::exception& error) {
        return Outcome::Fail(std::string("the check could not go on: ") + error.what(),
                             context.RecentLines());
    }
}

} // namespace Validate
