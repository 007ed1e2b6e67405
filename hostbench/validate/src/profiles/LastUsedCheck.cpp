/*
 * Keeps its own idea of which combination is the last used, and holds the add-on's "save into last
 * used" against it. After each step that was done, Follow brings `lastUsed` up to date from the
 * events the script line sends and the project's current combination. When a step is the save
 * command, CheckSave compares the combinations before and after it, using the value that earlier
 * steps left. The object therefore has to see every step of one session, in order.
 */
#include "LastUsedCheck.hpp"

#include "ProjectEventLine.hpp"
#include "sessions/LayerStates.hpp"

#include <Bench/Events.hpp>
#include <Script/Lexer.hpp>

namespace Validate {

namespace {

// The events after which the add-on takes the project's current combination as the last used.
bool Tracks(API_NotifyEventID event) {
    return event == Bench::ProjectEvent_New || event == Bench::ProjectEvent_Open ||
           event == Bench::ProjectEvent_Save || event == Bench::ProjectEvent_SharedProjectChange ||
           event == Bench::ProjectEvent_AttributeChanged ||
           event == Bench::ProjectEvent_LayerCombinationChanged;
}

// Opening a project sends the close event before the open one, so the old project's combination is
// forgotten before the new one's is taken.
bool Forgets(API_NotifyEventID event) {
    return event == Bench::ProjectEvent_Quit || event == Bench::ProjectEvent_Close;
}

// A script check that the combination still holds its first changed layer's state as it was.
std::string StillHolds(const Bench::LayerCombination& was, const Bench::LayerCombination& now,
                       const Bench::Project& project) {
    for (const Bench::LayerState& state : was.states) {
        // A state that is gone altogether counts as changed, like one with another value.
        const API_LayerStat* stat = now.FindState(state.layer);
        if (stat != nullptr && SameStat(*stat, state.stat))
            continue;
        // The line needs the layer's name. If the project no longer has the layer, the result is
        // empty and CheckSave reports its failure without an `expect` line.
        const Bench::Layer* layer = project.FindLayer(state.layer);
        if (layer == nullptr)
            break;
        return "expect combination " + Script::Quote(was.name.ToUtf8()) + " layer " +
               Script::Quote(layer->name.ToUtf8()) + " " + StoredStateWords(was, state.layer);
    }
    return "";
}

} // namespace

// A script may name the menu by its number or by its text; a text is looked up in the host and
// compared by resource id, so both forms are recognised.
bool LastUsedCheck::IsSaveToLastUsed(const StepView& step) const {
    if (step.command.verb != "menu" || !step.command.Has(0))
        return false;
    const Script::Arg& which = step.command.args[0];
    if (which.IsNumber())
        return which.number == menu;
    const Bench::Menu* found = step.host.FindMenu(which.text);
    return found != nullptr && found->resourceId == menu;
}

// Two things fail: a write into any combination other than the last used, and silence when there
// is none to write into. Whether the right combination got the right states is not judged here.
std::optional<SessionFailure> LastUsedCheck::CheckSave(const StepView& step) const {
    const Bench::Project& now = step.host.GetProject();
    // A remembered index is not enough: if `lastUsed` is 3 but combination 3 was gone before the
    // step, there was nothing to store into and the user must be told.
    const bool remembered = lastUsed > 0 && step.before.FindCombination(lastUsed) != nullptr;
    for (const Bench::LayerCombination& was : step.before.Combinations()) {
        const Bench::LayerCombination* after = now.FindCombination(was.index);
        // Passes over the combination that may be written, those deleted by the step and those
        // whose states did not change. With `lastUsed` at 0 no combination is exempt.
        if (was.index == lastUsed || after == nullptr || SameStates(was, *after))
            continue;
        const std::string into = "\"save into last used\" wrote into " + Script::Quote(was.name.ToUtf8());
        const Bench::LayerCombination* last = step.before.FindCombination(lastUsed);
        std::string why = last != nullptr
                              ? ", but the last one made current through a tracking event is " +
                                    Script::Quote(last->name.ToUtf8())
                              : ", but the add-on had forgotten the last used one (or none was made "
                                "current since the project was opened)";
        std::string expect = StillHolds(was, *after, now);
        return SessionFailure{step.number, "last-used", into + why,
                              expect.empty() ? std::vector<std::string>{} : std::vector<std::string>{expect}};
    }
    // By now no other combination was written, so only the missing alert is left to test.
    if (!remembered && !step.AlertShown())
        return SessionFailure{
            step.number,
            "last-used",
            "\"save into last used\" with no last used combination stored nothing and told the user "
            "nothing",
            {"expect alert 31013"}};
    return std::nullopt;
}

// Loading or unloading the module starts from nothing. A tracking event while no combination is
// current leaves `lastUsed` as it was.
void LastUsedCheck::Follow(const StepView& step) {
    if (step.command.verb == "load" || step.command.verb == "unload")
        lastUsed = 0;
    // The order of the events matters: for `project open`, close sets 0 and open then takes the
    // new project's current combination, say 2; the other way round it would end at 0.
    for (const API_NotifyEventID event : EventsSentBy(step.command)) {
        if (Forgets(event))
            lastUsed = 0;
        else if (Tracks(event) && step.host.GetProject().CurrentCombination() > 0)
            lastUsed = step.host.GetProject().CurrentCombination();
    }
}

// A step that was not done neither gets judged nor changes what is remembered.
std::optional<SessionFailure> LastUsedCheck::Check(const StepView& step) {
    std::optional<SessionFailure> failure;
    if (step.done && IsSaveToLastUsed(step))
        failure = CheckSave(step);
    if (step.done)
        Follow(step);
    return failure;
}

} // namespace Validate
