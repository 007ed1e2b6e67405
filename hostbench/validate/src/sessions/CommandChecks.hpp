// What the user commands of an ActPlan must have come to: each done as planned (a session without faults,
// and the same session once a fault is gone), or, where a fault hit, visibly failed or failed in the way the
// add-on documents as silent (the fault sweep).
#pragma once

#include "ActPlan.hpp"

namespace Validate {

// Every user command could be started, wrote or created its target completely and showed no alert.
class CommandsAsPlanned : public StepCheck {
public:
    // `afterFirstPart`: only the commands of the acts that follow the plan's first list are judged.
    explicit CommandsAsPlanned(const ActPlan& plan, bool afterFirstPart = false)
        : plan(plan), afterFirstPart(afterFirstPart) {}
    std::optional<SessionFailure> Check(const StepView& step) override;

private:
    const ActPlan& plan;
    bool afterFirstPart;
    std::size_t seen = 0;
};

// The user command during which the armed fault was hit either did what it should or told the user with an
// alert, unless its documented outcome is silence (a dialog that cannot be built does not open).
class FailuresVisible : public StepCheck {
public:
    explicit FailuresVisible(const ActPlan& plan) : plan(plan) {}
    std::optional<SessionFailure> Check(const StepView& step) override;

private:
    const ActPlan& plan;
    std::size_t seen = 0;
};

// The user's words for a command: `menu "Quillmere..."` storing into "Erdgeschoss".
std::string CommandName(const CommandOutcome& outcome);

} // namespace Validate
