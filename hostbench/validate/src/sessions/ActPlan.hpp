// A working session as a person would go through it: host acts (an event, a layer edit) and user commands,
// each a line that starts it (a menu, a button) and the lines inside the window it opens. Played against a
// module that may fail at any point, the plan goes on as a user would: it answers each alert, leaves out
// what the user cannot do (a row that is not there, a palette that did not come up) and cancels a window it
// is done with. At the end of each user command it tells what became of it.
#pragma once

#include "Session.hpp"

#include <DG/Driver.hpp>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Validate {

struct Act {
    std::string line;                // a host act's line, or the line that starts a user command
    std::vector<std::string> inside; // a user command's lines inside the window it opens
    Int16 window = 0;                // the window it opens (0: none)
    std::string target;              // the combination it writes or creates ("": a host act)
    bool creates = false;            // it creates the target
    // Its documented outcome when its window cannot be built: nothing at all, not even an alert.
    bool silentWhenWindowFails = false;

    bool IsUserCommand() const { return !target.empty(); }
};

struct CommandOutcome {
    const Act* act = nullptr;
    std::size_t firstStep = 0;
    std::size_t lastStep = 0;
    bool possible = true;      // the user could start it (its menu, its palette button was there)
    bool windowOpened = false; // the window it opens came up
    bool alertShown = false;
    bool achieved = false; // its target holds the layers as they were when it began
    // The armed fault was hit during it, in a step the host carried out: a fault that stopped the host from
    // passing on the user's action (the toolkit could not find the button) never reached the module.
    bool faultHit = false;
};

class ActPlan : public SessionPlan {
public:
    // `faultPending` tells whether an armed fault is still to be hit (null: no fault). `then` gives the acts
    // that follow once `acts` are done (null: none); it is asked once.
    ActPlan(std::vector<Act> acts, std::function<bool()> faultPending,
            std::function<std::vector<Act>(const ActPlan&)> then);

    std::optional<std::string> NextLine(Bench::Host& host) override;
    void StepDone(const StepView& step) override;

    // The user commands that have ended, in order (also those the user could not start).
    const std::vector<CommandOutcome>& Outcomes() const { return outcomes; }
    // The step at which the armed fault was hit (0: not yet).
    std::size_t FaultHitStep() const { return hitStep; }
    // How many steps the first list of acts took (0 while it goes on).
    std::size_t FirstPartSteps() const { return firstPartSteps; }

private:
    std::optional<std::string> StartNextAct(Bench::Host& host);
    std::optional<std::string> InsideCommand(const DG::Driver::WindowRef& front, const Bench::Host& host);
    void EndCommand(const Bench::Project& now);

    std::deque<Act> acts; // a deque: the outcomes point at its elements while more are added
    std::function<bool()> faultPending;
    std::function<std::vector<Act>(const ActPlan&)> then;
    std::size_t nextAct = 0;
    bool thenAsked = false;
    std::size_t firstPartSteps = 0;

    std::optional<CommandOutcome> current; // the user command under way
    std::optional<Bench::Project> atStart; // the project as it began
    std::size_t nextInside = 0;
    bool cancelling = false;
    std::size_t lastStep = 0;

    bool pendingBefore = false;
    std::size_t hitStep = 0;
    bool hitInStepDone = false;
    std::vector<CommandOutcome> outcomes;
};

// Whether the user can carry out `line` now: its menu is registered, its window is open and visible, its
// button is there and enabled, its row is in the list. Lines of other kinds are taken as possible.
bool UserCanDo(const std::string& line, const Bench::Host& host);

} // namespace Validate
