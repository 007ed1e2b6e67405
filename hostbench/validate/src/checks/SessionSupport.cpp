/*
 * Learns which profile a module has and plays that profile's standard session, in this process or
 * in a child. The two jobs that AddSessionJobs registers are the child's side: each answers with a
 * string, which ProfileOf turns back into a profile and WhyStandardSessionFails into a reason. An
 * empty answer has a meaning in both, no profile in the one and no fault in the other, so it is
 * read only once the child is known to have finished. The remaining functions turn a session's log
 * into a failed outcome whose script replays it.
 */
#include "SessionSupport.hpp"

#include "CheckGroups.hpp"
#include "sessions/CommandChecks.hpp"

#include <Bench/ProjectFile.hpp>

namespace Validate {

namespace {

// The name of the module's profile, "" for none.
std::string LearnProfile(CheckContext& context, const nlohmann::json&) {
    const auto host = context.MakeHost(Bench::SampleProject());
    // A module that does not load cleanly gives the same empty answer as one without a profile, so
    // ProfileOf returns null for both.
    if (LoadCleanly(context, *host))
        return std::string();
    return ProfileNameOf(*host);
}

// Nothing when the standard session went as planned, else what went wrong.
std::string StandardSessionWithoutFaults(CheckContext& context, const nlohmann::json& parameters) {
    // The name comes from a profile the parent already holds: WhyStandardSessionFails passes it
    // under the key "profile", and at() throws when that key is missing.
    const std::unique_ptr<Profile> profile = ProfileNamed(parameters.at("profile").get<std::string>());
    const SessionLog log = PlayStandardSession(context, *profile).log;
    return log.failure ? "step " + std::to_string(log.failure->step) + ": " + log.failure->text
                       : std::string();
}

} // namespace

// ProfileOf and WhyStandardSessionFails ask for the jobs by these names, so a name changed here
// has to change there too.
void AddSessionJobs(std::vector<JobDefinition>& jobs) {
    jobs.push_back(JobDefinition{"profile", &LearnProfile});
    jobs.push_back(JobDefinition{"standard session", &StandardSessionWithoutFaults});
}

std::unique_ptr<Profile> ProfileOf(CheckContext& context) {
    // In a child of its own, so that whatever the module does to the process stays out of the check.
    const ChildEnd end = context.Isolate("loading the module to learn what it is", MakeJob("profile"));
    // A child that did not finish has no result to go by and counts as no profile.
    return end.kind == ChildEnd::Kind::Finished ? ProfileNamed(end.result) : nullptr;
}

std::string NoProfile() {
    return "the validator knows no working session of this module (it knows Quillmere's)";
}

std::vector<Act> StandardSessionActs(const Profile& profile, const std::filesystem::path& module) {
    std::vector<Act> acts{Act{LoadLine(module), {}, 0, "", false, false}};
    // StandardActs returns a fresh vector that lives as long as the loop, so its acts can be moved
    // out.
    for (Act& act : profile.StandardActs())
        acts.push_back(std::move(act));
    return acts;
}

StandardRun PlayStandardSession(CheckContext& context, const Profile& profile) {
    const auto host = context.MakeHost(Bench::SampleProject());
    // The plan feeds the session, is handed to CommandsAsPlanned and is counted at the end, so it
    // is declared before the checks and outlives them.
    ActPlan plan(StandardSessionActs(profile, context.GetSettings().module), nullptr, nullptr);
    std::vector<std::unique_ptr<StepCheck>> checks = profile.AlwaysChecks();
    checks.push_back(std::make_unique<CommandsAsPlanned>(plan));
    // Pointers only borrows the checks; the vector that owns them has to stay alive until
    // PlaySession returns.
    SessionLog log = PlaySession(*host, plan, Pointers(checks), MaxSessionSteps,
                                 StepUnits(context, "the standard session"));
    return StandardRun{std::move(log), plan.Outcomes().size()};
}

std::optional<std::string> WhyStandardSessionFails(CheckContext& context, const Profile& profile) {
    const ChildEnd end = context.Isolate("the standard session without faults",
                                         MakeJob("standard session", {{"profile", profile.Name()}}));
    // Only a finished child has a result; for the others the reason lies in `why`.
    if (end.kind != ChildEnd::Kind::Finished)
        return end.why;
    if (end.result.empty())
        return std::nullopt;
    return end.result;
}

std::string StandardSessionFailsSkip(const std::string& why) {
    return "the standard session fails without any fault (see sessions.standard): " + why;
}

SessionHooks StepUnits(CheckContext& context, std::string session) {
    SessionHooks hooks;
    // The hook owns its copy of the session's name but refers to the context, which must outlive
    // the hooks.
    hooks.stepBegins = [&context, session = std::move(session)](std::size_t step, const std::string& line) {
        context.Unit(session + ", step " + std::to_string(step) + ": " + line);
    };
    return hooks;
}

std::string ReplayScript(const std::vector<std::string>& heading, const std::vector<std::string>& lines) {
    std::string script;
    for (const std::string& line : heading)
        script += "# " + line + "\n";
    for (const std::string& line : lines)
        script += line + "\n";
    return script;
}

Outcome SessionFailed(CheckContext& context, const std::string& session, const SessionLog& log) {
    // The log must hold a failure: the pointer is followed without a test.
    const SessionFailure& failure = *log.failure;
    Outcome outcome = Outcome::Fail(session + ", step " + std::to_string(failure.step) + ": " + failure.text,
                                    context.RecentLines());
    // The failure's expect lines go after the lines played, so that a replay reaches the same
    // state first and then checks what was wrong.
    std::vector<std::string> lines = log.lines;
    for (const std::string& expect : failure.expectLines)
        lines.push_back(expect);
    outcome.replay = Replay{context.GetSettings().seed, failure.step, log.steps, "",
                            ReplayScript({"qmr-host validate: " + session + " failed at step " +
                                          std::to_string(failure.step) + ": " + failure.text},
                                         lines)};
    return outcome;
}

} // namespace Validate
