// Growth over repeated actions: with the module loaded once, each thing the host does to it by itself (an
// event, a palette message, a menu command) again and again; and whole sessions again and again in one
// process. What a module keeps for good on every repetition shows as heap blocks, open files, mapped regions
// or threads that grow in every quarter of the run.
#include "CheckGroups.hpp"
#include "ResourceUsage.hpp"
#include "SessionSupport.hpp"
#include "Steps.hpp"

#include <Bench/ProjectFile.hpp>

namespace Validate {

namespace {

constexpr PerLevel<int> ActionRepeats{{8, 16, 24, 40, 60, 100, 150, 200, 300, 400}};
constexpr PerLevel<int> SessionRepeats{{4, 6, 8, 10, 12, 16, 20, 24, 32, 40}};
// The first repetitions fill what is made on first use.
constexpr int WarmUp = 4;

std::string Times(int times) {
    return std::to_string(times) + " times";
}

Outcome RepeatedActions(CheckContext& context) {
    const auto host = context.MakeHost(Bench::SampleProject());
    if (const auto why = LoadCleanly(context, *host))
        return NotLoadedAsBefore(*why);
    const WindowCloser closer(*host);
    const int times = ActionRepeats.At(context.Level());
    const auto actions = HostActions(*host);
    for (const auto& [name, action] : actions) {
        const Repetition repetition = Repeat(WarmUp, times, [&, &name = name, &action = action](int n) {
            // The host's transcript would grow with every repetition: the process's own growth, not the
            // module's.
            host->GetTranscript().Clear();
            return RunStep(context, *host,
                           name + ", " + std::to_string(n) + " of " + std::to_string(times + WarmUp),
                           [&]() -> std::optional<std::string> {
                               action();
                               return std::nullopt;
                           });
        });
        if (repetition.failure)
            return FailedAt(context, *repetition.failure);
        if (repetition.grown)
            return Outcome::Fail(name + " repeated " + Times(times) + ": " + *repetition.grown);
    }
    return Outcome::Pass(std::to_string(actions.size()) +
                         " actions (every subscribed event, palette message and menu "
                         "command) each repeated " +
                         Times(times) + " after " + std::to_string(WarmUp) + ": nothing grew");
}

// A whole session in this process: the profile's standard session, or for a module the validator knows no
// session of, the host's actions each once, from loading to unloading.
std::optional<std::string> OneSession(CheckContext& context, const Profile* profile) {
    if (profile != nullptr) {
        const SessionLog log = PlayStandardSession(context, *profile).log;
        if (log.failure)
            return "step " + std::to_string(log.failure->step) + ": " + log.failure->text;
        return std::nullopt;
    }
    const auto host = context.MakeHost(Bench::SampleProject());
    if (auto why = LoadCleanly(context, *host))
        return why;
    const WindowCloser closer(*host);
    for (const auto& [name, action] : HostActions(*host))
        if (auto failure =
                RunStep(context, *host, name, [&, &action = action]() -> std::optional<std::string> {
                    action();
                    return std::nullopt;
                }))
            return failure;
    return std::nullopt;
}

Outcome RepeatedSessions(CheckContext& context) {
    const std::unique_ptr<Profile> profile = ProfileOf(context);
    const std::string session =
        profile ? profile->Name() + "'s standard session" : "a session of the host's actions";
    const int times = SessionRepeats.At(context.Level());
    const Repetition repetition = Repeat(WarmUp, times, [&](int n) -> std::optional<std::string> {
        context.Unit(session + ", " + std::to_string(n) + " of " + std::to_string(times + WarmUp));
        if (auto failure = OneSession(context, profile.get()))
            return session + " " + std::to_string(n) + ": " + *failure;
        return std::nullopt;
    });
    // A session that goes wrong the first time is the business of the checks that play it once.
    if (repetition.failure && repetition.failedAt == 1)
        return Outcome::Skip(profile ? StandardSessionFailsSkip(*repetition.failure)
                                     : "the host's actions go wrong without any repeating (see events.*, "
                                       "process-state): " +
                                           *repetition.failure);
    if (repetition.failure)
        return FailedAt(context, *repetition.failure);
    if (repetition.grown)
        return Outcome::Fail(session + " repeated " + Times(times) + ": " + *repetition.grown);
    return Outcome::Pass(session + " repeated " + Times(times) + " after " + std::to_string(WarmUp) + ": " +
                         UsageWords(repetition.last) + " throughout");
}

} // namespace

void AddGrowthChecks(std::vector<CheckDefinition>& checks) {
    checks.push_back(CheckDefinition{
        .name = "growth.actions",
        .proves =
            "Every subscribed event, palette message and menu command, each repeated again and again (400 "
            "times at level 10) with the module loaded once, leaves no more heap blocks, open files, mapped "
            "regions or threads behind.",
        .level = 2,
        .run = RepeatedActions});
    checks.push_back(CheckDefinition{
        .name = "growth.sessions",
        .proves =
            "Whole sessions (the add-on's standard session, or the host's actions from loading to "
            "unloading), repeated in one process, leave no more heap blocks, open files, mapped regions or "
            "threads behind.",
        .level = 2,
        .run = RepeatedSessions});
}

} // namespace Validate
