// The fault sweep: the add-on's standard working session replayed once for every host operation and every
// call of it the session makes, failing that one call, and once for every allocation the session makes,
// failing that one, until a fault is no longer reached. After each: the module did not crash or misbehave,
// no combination is half written, the failed user command showed an alert or failed in its documented silent
// way, and once the fault is gone the session does what it should again.
#include "CheckGroups.hpp"
#include "SessionSupport.hpp"

#include "sessions/CommandChecks.hpp"

#include <Bench/HostCode.hpp>
#include <Bench/Operation.hpp>
#include <Bench/ProjectFile.hpp>
#include <GSRoot/HostSide.hpp>
#include <GSRoot/MemoryManager.hpp>

#include <nlohmann/json.hpp>

namespace Validate {

namespace {

// A code the add-on has no special meaning for.
constexpr GSErrCode SweepCode = APIERR_BADPARS;

// Every how many allocations the sweep fails one; every one at the top level.
constexpr PerLevel<std::size_t> AllocationStrides{{0, 0, 0, 64, 32, 16, 8, 4, 2, 1}};

Act HostAct(std::string line) {
    return Act{std::move(line), {}, 0, "", false, false};
}

// One fault: how to arm it before the session, how to tell whether it is still to come, and its line in a
// script; or the lines that arm it and release the module after the session's acts.
struct FaultPoint {
    nlohmann::json spec; // what makes it again in a child (PointFrom)
    std::string name;    // "HostModifyAttribute, call 2"
    std::string armLine; // "fault HostModifyAttribute -2130313214 after 1"; "" when armed by closingLines
    std::function<void(Bench::Host&)> arm;
    std::function<bool(const Bench::Host&)> pending;
    std::vector<std::string> closingLines;
    // What keeps the fault off the validator's own work (an allocation failure), if anything.
    std::function<void(SessionHooks&)> hooks = nullptr;
};

std::string FaultLine(Bench::Operation operation, const std::string& when) {
    return "fault " + std::string(Bench::OperationName(operation)) + " " + std::to_string(SweepCode) + when;
}

// How a failing call fails: as a call that does nothing, or as the host's services also fail: having done
// their work, or (an enumeration) after its first record.
struct Flavour {
    const char* name;       // "" for doing nothing
    const char* scriptWord; // the `fault` command's word for it
    Bench::FaultEffect effect;
    Int32 value;
};

constexpr Flavour DoesNothing{"", "", Bench::FaultEffect::NoWork, 0};
constexpr Flavour DoesItsWork{" after doing its work", " work", Bench::FaultEffect::DoesItsWork, 0};
constexpr Flavour DeliversOne{" after its first record", " deliver 1", Bench::FaultEffect::DeliversFirst, 1};
constexpr const Flavour* Flavours[] = {&DoesNothing, &DoesItsWork, &DeliversOne};

std::size_t FlavourNumber(const Flavour& flavour) {
    return static_cast<std::size_t>(std::find(std::begin(Flavours), std::end(Flavours), &flavour) -
                                    std::begin(Flavours));
}

// The ways each operation's calls fail in the sweep.
std::vector<const Flavour*> FlavoursOf(Bench::Operation operation) {
    switch (operation) {
    case Bench::Operation::EnumerateAttributes:
        return {&DoesNothing, &DeliversOne};
    case Bench::Operation::CreateAttribute:
    case Bench::Operation::ModifyAttribute:
    case Bench::Operation::SetCurrentLayerCombination:
    case Bench::Operation::GetCurrentLayerCombination:
        return {&DoesNothing, &DoesItsWork};
    default:
        return {&DoesNothing};
    }
}

FaultPoint OperationPoint(Bench::Operation operation, UInt32 call, const Flavour& flavour) {
    Bench::FaultRule rule;
    rule.codes = {SweepCode};
    rule.effect = flavour.effect;
    rule.value = flavour.value;
    return FaultPoint{
        {{"operation", Bench::OperationName(operation)}, {"call", call}, {"flavour", FlavourNumber(flavour)}},
        std::string(Bench::OperationName(operation)) + ", call " + std::to_string(call) + flavour.name,
        FaultLine(operation, " call " + std::to_string(call) + flavour.scriptWord),
        [=](Bench::Host& host) { host.ArmFaultOnCall(operation, call, rule); },
        [=](const Bench::Host& host) { return host.GetFaults().IsArmed(operation); },
        {}};
}

// The module released while the operation fails: ReleaseAddOn's calls come only there.
FaultPoint ReleasePoint(Bench::Operation operation) {
    return FaultPoint{{{"release", Bench::OperationName(operation)}},
                      std::string(Bench::OperationName(operation)) + " during ReleaseAddOn",
                      "",
                      nullptr,
                      nullptr,
                      {FaultLine(operation, " always"), "release"}};
}

// The n-th allocation from the start of the session fails, counting the host's and the module's allocations
// but not the validator's own: while the session looks at a step, the failure is disarmed and the
// allocations still to go are kept, to count on once the session goes on.
class AllocationFault {
public:
    explicit AllocationFault(UInt64 n) : toGo(n) {}

    void Arm() {
        armedAt = Count();
        GS::FailNthAllocation(toGo);
    }
    bool Pending() const { return !hit; }
    void AddTo(SessionHooks& hooks) {
        hooks.pause = [this] { Pause(); };
        hooks.resume = [this] { Resume(); };
    }

private:
    static UInt64 Count() { return GS::MemoryManager::GetStatistics().allocationCount; }

    void Pause() {
        if (hit || paused)
            return;
        if (!GS::IsAllocationFailureArmed()) {
            hit = true;
            return;
        }
        // The failing allocation counts nothing: every one counted since arming has gone through.
        toGo -= Count() - armedAt;
        GS::FailNthAllocation(0);
        paused = true;
    }
    void Resume() {
        if (!paused)
            return;
        paused = false;
        Arm();
    }

    UInt64 toGo;
    UInt64 armedAt = 0;
    bool hit = false;
    bool paused = false;
};

FaultPoint AllocationPoint(std::size_t allocation) {
    auto fault = std::make_shared<AllocationFault>(allocation);
    return FaultPoint{{{"allocation", allocation}},
                      "allocation " + std::to_string(allocation),
                      "fail-allocation " + std::to_string(allocation),
                      [fault](Bench::Host& host) {
                          host.GetTranscript().Add(Bench::LineKind::Fault,
                                                   "allocation failure armed for the session");
                          fault->Arm();
                      },
                      [fault](const Bench::Host&) { return fault->Pending(); },
                      {},
                      [fault](SessionHooks& hooks) { fault->AddTo(hooks); }};
}

// The point `spec` describes, as the sweep made it.
FaultPoint PointFrom(const nlohmann::json& spec) {
    if (spec.contains("allocation"))
        return AllocationPoint(spec.at("allocation").get<std::size_t>());
    const auto operation = [&](const char* field) {
        return Bench::ParseOperation(spec.at(field).get<std::string>()).value();
    };
    if (spec.contains("release"))
        return ReleasePoint(operation("release"));
    return OperationPoint(operation("operation"), spec.at("call").get<UInt32>(),
                          *Flavours[spec.at("flavour").get<std::size_t>()]);
}

// What follows the faulted session: the fault withdrawn, the module loaded afresh if the fault hit while it
// loaded (or it was released), a fresh project, and the whole session again, which must now go as planned.
std::vector<Act> Recovery(const Profile& profile, const std::filesystem::path& module, const ActPlan& plan,
                          const FaultPoint& point) {
    std::vector<Act> acts{HostAct("fault clear"), HostAct("fail-allocation 0")};
    if (plan.FaultHitStep() == 1)
        acts.push_back(HostAct("release"));
    if (plan.FaultHitStep() == 1 || !point.closingLines.empty()) {
        acts.push_back(HostAct("unload"));
        acts.push_back(HostAct(LoadLine(module)));
    }
    acts.push_back(HostAct("project open sample"));
    for (Act& act : profile.StandardActs())
        acts.push_back(std::move(act));
    return acts;
}

// In the point's own process: the faulted session and its recovery. The result says whether the fault was
// reached and what went wrong.
std::string PlayPoint(CheckContext& context, const Profile& profile, const FaultPoint& point) {
    const std::filesystem::path& module = context.GetSettings().module;
    const auto host = context.MakeHost(Bench::SampleProject());
    if (point.arm)
        point.arm(*host);
    Bench::Host& armed = *host;
    std::vector<Act> acts = StandardSessionActs(profile, module);
    for (const std::string& line : point.closingLines)
        acts.push_back(HostAct(line));
    std::function<bool()> pending;
    if (point.pending)
        pending = [&] { return point.pending(armed); };
    ActPlan plan(std::move(acts), pending,
                 [&](const ActPlan& done) { return Recovery(profile, module, done, point); });
    std::vector<std::unique_ptr<StepCheck>> checks = profile.AlwaysChecks();
    checks.push_back(std::make_unique<FailuresVisible>(plan));
    checks.push_back(std::make_unique<CommandsAsPlanned>(plan, true));
    SessionHooks hooks = StepUnits(context, point.name);
    if (point.hooks)
        point.hooks(hooks);
    const SessionLog log = PlaySession(*host, plan, Pointers(checks), MaxSessionSteps, hooks);
    nlohmann::json result = {{"hit", plan.FaultHitStep() != 0}, {"steps", log.steps}, {"lines", log.lines}};
    if (log.failure)
        result["failure"] = {{"step", log.failure->step},
                             {"text", log.failure->text},
                             {"expect", log.failure->expectLines},
                             {"lastLines", context.RecentLines()}};
    return result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A sweep: how many points were played, and the first that went wrong, where the sweep stops.
struct Sweep {
    std::size_t points = 0;
    std::optional<Outcome> failed;

    // Plays the point in a child; true when the fault was reached and nothing went wrong, so that the sweep
    // goes on.
    bool Play(CheckContext& context, const Profile& profile, const FaultPoint& point);
    Outcome Result(const std::string& what) const;
};

Outcome PointFailed(CheckContext& context, const FaultPoint& point, const nlohmann::json& result) {
    const nlohmann::json& failure = result.at("failure");
    Outcome outcome =
        Outcome::Fail(point.name + " failing, step " + std::to_string(failure.at("step").get<std::size_t>()) +
                          ": " + failure.at("text").get<std::string>(),
                      failure.at("lastLines").get<std::vector<std::string>>());
    std::vector<std::string> lines;
    if (!point.armLine.empty())
        lines.push_back(point.armLine);
    for (const std::string& line : result.at("lines").get<std::vector<std::string>>())
        lines.push_back(line);
    for (const std::string& line : failure.at("expect").get<std::vector<std::string>>())
        lines.push_back(line);
    outcome.replay = Replay{
        context.GetSettings().seed, failure.at("step").get<std::size_t>(),
        result.at("steps").get<std::size_t>(), "",
        ReplayScript({"qmr-host validate: the standard session with " + point.name + " failing"}, lines)};
    return outcome;
}

bool Sweep::Play(CheckContext& context, const Profile& profile, const FaultPoint& point) {
    if (failed)
        return false;
    ++points;
    const ChildEnd end =
        context.Isolate(point.name + " failing",
                        MakeJob("fault point", {{"profile", profile.Name()}, {"point", point.spec}}));
    if (end.kind != ChildEnd::Kind::Finished) {
        Outcome outcome;
        outcome.verdict = end.kind == ChildEnd::Kind::TimedOut ? Verdict::TimedOut : Verdict::Crashed;
        outcome.detail = point.name + " failing: " + end.why;
        outcome.lastLines = end.lastLines;
        outcome.output = end.output;
        outcome.signal = end.signal;
        failed = outcome;
        return false;
    }
    const nlohmann::json result = nlohmann::json::parse(end.result);
    if (result.contains("failure")) {
        failed = PointFailed(context, point, result);
        return false;
    }
    return result.at("hit").get<bool>();
}

Outcome Sweep::Result(const std::string& what) const {
    if (failed) {
        Outcome outcome = *failed;
        outcome.detail += " (after " + std::to_string(points - 1) + " points that went well)";
        return outcome;
    }
    return Outcome::Pass(
        std::to_string(points) + " sessions, " + what +
        ": none crashed or misbehaved, every store whole, every failure shown, and each session "
        "as planned once the fault was gone");
}

Outcome OperationSweep(CheckContext& context) {
    const std::unique_ptr<Profile> profile = ProfileOf(context);
    if (!profile)
        return Outcome::Skip(NoProfile());
    if (const auto why = WhyStandardSessionFails(context, *profile))
        return Outcome::Skip(StandardSessionFailsSkip(*why));
    Sweep sweep;
    std::size_t reached = 0;
    for (const Bench::Operation operation : Bench::AllOperations()) {
        for (const Flavour* flavour : FlavoursOf(operation))
            for (UInt32 call = 1; sweep.Play(context, *profile, OperationPoint(operation, call, *flavour));
                 ++call)
                ++reached;
        sweep.Play(context, *profile, ReleasePoint(operation));
    }
    return sweep.Result(std::to_string(reached) + " calls of " + std::to_string(Bench::OperationCount) +
                        " operations failed in turn (the writing ones also after doing their work, the "
                        "enumerations after their first record), and each operation during ReleaseAddOn");
}

Outcome AllocationSweep(CheckContext& context) {
    const std::unique_ptr<Profile> profile = ProfileOf(context);
    if (!profile)
        return Outcome::Skip(NoProfile());
    if (const auto why = WhyStandardSessionFails(context, *profile))
        return Outcome::Skip(StandardSessionFailsSkip(*why));
    const std::size_t stride = std::max<std::size_t>(AllocationStrides.At(context.Level()), 1);
    Sweep sweep;
    std::size_t allocation = 1;
    while (sweep.Play(context, *profile, AllocationPoint(allocation)))
        allocation += stride;
    return sweep.Result("every " +
                        (stride == 1 ? std::string("allocation") : std::to_string(stride) + "th allocation") +
                        " up to " + std::to_string(allocation) + " failed in turn");
}

// In the point's own process.
std::string PlayPointJob(CheckContext& context, const nlohmann::json& parameters) {
    const std::unique_ptr<Profile> profile = ProfileNamed(parameters.at("profile").get<std::string>());
    return PlayPoint(context, *profile, PointFrom(parameters.at("point")));
}

} // namespace

void AddFaultJobs(std::vector<JobDefinition>& jobs) {
    jobs.push_back(JobDefinition{"fault point", &PlayPointJob});
}

void AddFaultChecks(std::vector<CheckDefinition>& checks) {
    checks.push_back(
        CheckDefinition{.name = "faults.operations",
                        .proves = "The standard session with each host operation failing at each of its "
                                  "calls in turn: no crash or misbehaviour, no half-written combination, "
                                  "every failed user command shown (or silent as documented), and the "
                                  "session as planned once the fault is gone.",
                        .level = 3,
                        .run = OperationSweep});
    checks.push_back(
        CheckDefinition{.name = "faults.allocations",
                        .proves = "The same with each allocation failing in turn (every one at level 10, "
                                  "every 64th at level 4).",
                        .level = 4,
                        .run = AllocationSweep});
}

} // namespace Validate
