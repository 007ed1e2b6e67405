/*
 * Judges the outcomes an ActPlan has recorded, one check for sessions that should go as planned
 * and one for commands hit by a fault. Both read the plan's growing list and keep their place in
 * `seen`, so an outcome is judged once, in the first check after it was added. The plan must
 * therefore outlive them and have taken in the step first.
 */
#include "CommandChecks.hpp"

#include <Script/Lexer.hpp>

namespace Validate {

std::string CommandName(const CommandOutcome& outcome) {
    const Act& act = *outcome.act;
    return "`" + act.line + "` " + (act.creates ? "creating " : "storing into ") + Script::Quote(act.target);
}

std::optional<SessionFailure> CommandsAsPlanned::Check(const StepView& step) {
    for (; seen < plan.Outcomes().size(); ++seen) {
        const CommandOutcome& outcome = plan.Outcomes()[seen];
        if (afterFirstPart && (plan.FirstPartSteps() == 0 || outcome.firstStep <= plan.FirstPartSteps()))
            continue;
        std::string wrong;
        // The tests run from the earliest cause to the latest: a command that never started has
        // not achieved its target either, but is reported as not started.
        if (!outcome.possible)
            wrong = "the user could not start it";
        else if (outcome.act->window != 0 && !outcome.windowOpened)
            wrong = "its window did not open";
        else if (outcome.alertShown)
            wrong = "an alert came up";
        else if (!outcome.achieved)
            wrong = "its target does not hold the layers' states";
        if (!wrong.empty()) {
            // Returning skips the loop's own increment; without this one the same outcome would be
            // reported again at the next call.
            ++seen;
            return SessionFailure{step.number, "command", CommandName(outcome) + " went wrong: " + wrong, {}};
        }
    }
    return std::nullopt;
}

std::optional<SessionFailure> FailuresVisible::Check(const StepView& step) {
    for (; seen < plan.Outcomes().size(); ++seen) {
        const CommandOutcome& outcome = plan.Outcomes()[seen];
        if (!outcome.faultHit || outcome.achieved || outcome.alertShown)
            continue;
        if (outcome.act->silentWhenWindowFails && !outcome.windowOpened)
            continue;
        ++seen;
        return SessionFailure{step.number,
                              "silent",
                              CommandName(outcome) + " failed under the fault and the user was not told",
                              {}};
    }
    return std::nullopt;
}

} // namespace Validate
