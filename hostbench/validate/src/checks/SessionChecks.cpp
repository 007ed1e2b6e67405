// Sessions: the add-on's standard working session as a user goes through it, step by step, with its
// properties checked after every step.
#include "CheckGroups.hpp"
#include "SessionSupport.hpp"
#include "Steps.hpp"

#include "profiles/Profile.hpp"

#include <Bench/ProjectFile.hpp>

namespace Validate {

namespace {

// The profile decides first: without one there is nothing to play, and the check is skipped rather
// than failed. ProfileOf loads the module in a child, while the session itself runs in this
// process on a host that PlayStandardSession makes.
Outcome StandardSession(CheckContext& context) {
    const std::unique_ptr<Profile> profile = ProfileOf(context);
    if (!profile)
        return Outcome::Skip(NoProfile());
    const StandardRun run = PlayStandardSession(context, *profile);
    // SessionFailed dereferences the failure, so it may be called only once the log is known to
    // hold one.
    if (run.log.failure)
        return SessionFailed(context, "the standard session", run.log);
    return Outcome::Pass(std::to_string(run.log.steps) + " steps of " + profile->Name() +
                         "'s working session, " + std::to_string(run.commands) +
                         " user commands, each as planned");
}

} // namespace

// The name is also spelled out in the text of StandardSessionFailsSkip, which sends the reader
// here; a rename has to change both.
void AddSessionChecks(std::vector<CheckDefinition>& checks) {
    checks.push_back(
        CheckDefinition{.name = "sessions.standard",
                        .proves = "The add-on's standard working session (open a project, store from the "
                                  "dialog, create and store from the palette, store into the last used, "
                                  "switch projects, close) does what each user command asks, writing every "
                                  "layer's state, with no alert.",
                        .run = StandardSession});
}

} // namespace Validate
