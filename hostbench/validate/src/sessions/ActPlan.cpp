/*
 * Turns acts into script lines, one per call, and records how each user command ended. NextLine
 * hands out a line, the session runs it, and StepDone must see the result before NextLine is asked
 * again, because `lastStep`, `current` and the fault state pass between the two. An alert is
 * answered first, then the command's own window is worked through, then the next act starts.
 * EndCommand closes a started command and adds its outcome; a command the user cannot start gets
 * its outcome in StartNextAct.
 */
#include "ActPlan.hpp"

#include "LayerStates.hpp"

#include <Script/Lexer.hpp>
#include <Script/Parser.hpp>

namespace Validate {

namespace {

using DG::Driver::ItemKind;
using DG::Driver::ItemRef;
using DG::Driver::WindowKind;
using DG::Driver::WindowRef;

bool IsCancelLabel(const std::string& label) {
    return label == "Abbrechen" || label == "Cancel";
}

// Only a modal window counts as open here, so a visible palette with the same id does not keep a
// command going.
bool IsOpen(Int16 window) {
    const WindowRef found = WindowRef::ById(window);
    return found.Exists() && found.Kind() == WindowKind::Modal && found.IsVisible();
}

// What ends a window the user is done with: its cancel button, else its close box.
std::string CancelLine(const WindowRef& window) {
    for (const ItemRef& item : window.Items())
        if (item.Kind() == ItemKind::Button && item.IsEnabled() && IsCancelLabel(item.Text()))
            return "click " + Script::Quote(item.Text());
    return "close";
}

// A number after `in` is a window id and a text is a title; without the option the line means the
// window in front.
WindowRef WindowOf(const Script::Command& command) {
    const Script::Arg* in = command.Option("in");
    if (in == nullptr)
        return WindowRef::Front();
    return in->IsNumber() ? WindowRef::ById(static_cast<Int16>(in->number)) : WindowRef::ByTitle(in->text);
}

// The user can act in the window: it is up, takes events and nothing modal covers it.
bool CanActIn(const WindowRef& window) {
    if (!window.Exists() || !window.IsVisible() || !window.IsEventProcessing())
        return false;
    const WindowRef front = WindowRef::Front();
    // A palette in front does not block other windows, so a visible palette behind another palette
    // can still be used; a dialog or alert in front blocks it.
    return front == window || front.Kind() == WindowKind::Palette;
}

bool HasRow(const WindowRef& window, const Script::Arg& row) {
    const ItemRef list = window.List();
    if (!list.Exists() || !list.IsEnabled())
        return false;
    const std::vector<std::string> rows = list.Rows();
    // Row numbers count from 1: with three rows, 1 to 3 pass while 0 and 4 fail. A text must equal
    // a row exactly.
    if (row.IsNumber())
        return row.number >= 1 && static_cast<std::size_t>(row.number) <= rows.size();
    return std::find(rows.begin(), rows.end(), row.text) != rows.end();
}

} // namespace

bool UserCanDo(const std::string& line, const Bench::Host& host) {
    std::optional<Script::Command> command;
    try {
        command = Script::ParseLine(line);
    } catch (const Script::ParseError&) {
        return false;
    }
    if (!command)
        return false;
    const Script::Arg* first = command->Has(0) ? &command->args[0] : nullptr;
    if (command->verb == "menu")
        return host.GetPhase() == Bench::Phase::Running && first != nullptr &&
               (first->IsNumber() ? host.FindMenu(static_cast<Int16>(first->number)) != nullptr
                                  : host.FindMenu(first->text) != nullptr);
    const WindowRef window = WindowOf(*command);
    if (command->verb == "click") {
        const ItemRef item = first->IsNumber() ? window.Item(static_cast<Int16>(first->number))
                                               : window.ItemByText(first->text);
        return CanActIn(window) && item.Exists() && item.IsEnabled();
    }
    if (command->verb == "select" || command->verb == "double-click")
        return CanActIn(window) && HasRow(window, *first);
    if (command->verb == "type")
        return CanActIn(window);
    return true;
}

ActPlan::ActPlan(std::vector<Act> acts, std::function<bool()> faultPending,
                 std::function<std::vector<Act>(const ActPlan&)> then)
    : acts(acts.begin(), acts.end()), faultPending(std::move(faultPending)), then(std::move(then)) {
    // `this->` reaches the member, since the parameter of the same name has been moved from. The
    // value read here is the baseline: a fault no longer pending at the start is not taken for one
    // hit in the first step.
    pendingBefore = this->faultPending && this->faultPending();
}

std::optional<std::string> ActPlan::NextLine(Bench::Host& host) {
    const WindowRef front = WindowRef::Front();
    if (front.Exists() && front.Kind() == WindowKind::Alert)
        return std::string("ok");
    if (current) {
        if (std::optional<std::string> line = InsideCommand(front, host))
            return line;
        EndCommand(host.GetProject());
    }
    return StartNextAct(host);
}

std::optional<std::string> ActPlan::InsideCommand(const WindowRef& front, const Bench::Host& host) {
    const Act& act = *current->act;
    if (act.window == 0 || !front.Exists() || front.Kind() != WindowKind::Modal || front.Id() != act.window)
        return std::nullopt;
    while (!cancelling && nextInside < act.inside.size()) {
        // The index moves on before the test, so a line is tried once. With lines select and
        // click, a missing row at select sets `cancelling`, and click is never handed out.
        const std::string& line = act.inside[nextInside++];
        if (UserCanDo(line, host))
            return line;
        // The user cannot go on as planned (the row is not in the list): they leave the window.
        cancelling = true;
    }
    // Also reached when the planned lines have run out. From here on each call tries to leave the
    // window until the command ends.
    cancelling = true;
    return CancelLine(front);
}

std::optional<std::string> ActPlan::StartNextAct(Bench::Host& host) {
    // Loops because a command the user cannot start yields no line, and the plan must still offer
    // the next one that does.
    while (true) {
        if (nextAct >= acts.size()) {
            if (thenAsked || !then)
                return std::nullopt;
            // Set before the call so that `then` is asked once even if it gives no acts.
            // `firstPartSteps` is also set first, so `then` can already read it and the outcomes
            // from the plan it is given.
            thenAsked = true;
            firstPartSteps = lastStep;
            for (Act& act : then(*this))
                acts.push_back(std::move(act));
            continue;
        }
        const Act& act = acts[nextAct++];
        if (!act.IsUserCommand())
            return act.line;
        if (!UserCanDo(act.line, host)) {
            CommandOutcome outcome;
            outcome.act = &act;
            // An empty range, as no step was run: after step 4 it is 5 to 4.
            outcome.firstStep = lastStep + 1;
            outcome.lastStep = lastStep;
            outcome.possible = false;
            outcomes.push_back(outcome);
            continue;
        }
        current = CommandOutcome{};
        current->act = &act;
        current->firstStep = lastStep + 1;
        // The layers are kept as they were before the command, because EndCommand measures the
        // target against this state and not against the layers at the end.
        atStart = host.GetProject();
        nextInside = 0;
        cancelling = false;
        return act.line;
    }
}

void ActPlan::StepDone(const StepView& step) {
    lastStep = step.number;
    // Only the first list of acts is played under the fault: what follows begins by withdrawing it.
    if (faultPending && !thenAsked) {
        const bool pending = faultPending();
        // The change from pending to not pending marks the hit, and the test for 0 keeps the first
        // one.
        if (pendingBefore && !pending && hitStep == 0) {
            hitStep = step.number;
            hitInStepDone = step.done;
        }
        pendingBefore = pending;
    }
    if (!current)
        return;
    current->alertShown = current->alertShown || step.AlertShown();
    const Act& act = *current->act;
    // A command without a window ends with its starting step. One with a window ends in the first
    // step that leaves it closed, which is the starting step too if the window never came up.
    const bool open = act.window != 0 && IsOpen(act.window);
    current->windowOpened = current->windowOpened || open;
    if (!open)
        EndCommand(step.host.GetProject());
}

void ActPlan::EndCommand(const Bench::Project& now) {
    CommandOutcome outcome = *current;
    current.reset();
    outcome.lastStep = lastStep;
    const Bench::LayerCombination* target =
        now.FindCombination(GS::UniString::FromUtf8(outcome.act->target.data(), outcome.act->target.size()));
    outcome.achieved = target != nullptr && HoldsLayersOf(*target, *atStart, outcome.act->creates);
    // The range includes both ends: for a command from step 5 to 8, a hit at 7 counts if the host
    // carried that step out, and a hit at 9 does not.
    outcome.faultHit =
        hitStep != 0 && hitInStepDone && hitStep >= outcome.firstStep && hitStep <= outcome.lastStep;
    outcomes.push_back(outcome);
}

} // namespace Validate
