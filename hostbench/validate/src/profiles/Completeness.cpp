/*
 * Judges each combination that a step created or changed against the project as it was before the
 * step. CompletenessCheck sorts the combinations by index into new, changed and untouched ones,
 * and leaves the untouched alone. FirstMismatch does the comparison layer by layer and supplies
 * both the words of the failure and an `expect` line for the replay. The check keeps nothing
 * between steps; all it needs is in the StepView.
 */
#include "Completeness.hpp"

#include "sessions/LayerStates.hpp"

#include <Script/Lexer.hpp>

namespace Validate {

namespace {

std::string Quoted(const GS::UniString& name) {
    return Script::Quote(name.ToUtf8());
}

SessionFailure Failure(const StepView& step, std::string text, std::vector<std::string> expect) {
    return SessionFailure{step.number, "store", std::move(text), std::move(expect)};
}

} // namespace

// The walk goes over the project's layers, not over the stored states, so a layer without any
// state is found as well as one with a wrong state.
std::optional<std::pair<std::string, std::string>> FirstMismatch(const Bench::LayerCombination& combination,
                                                                 const Bench::Project& layers) {
    for (const Bench::Layer& layer : layers.Layers()) {
        const API_LayerStat wanted = Bench::StateOf(layer);
        const API_LayerStat* stored = combination.FindState(layer.index);
        if (stored != nullptr && SameStat(*stored, wanted))
            continue;
        return std::pair{"layer " + Quoted(layer.name) + " is stored with " +
                             StoredStateWords(combination, layer.index) + ", the layer had " +
                             StatWords(wanted),
                         "expect combination " + Quoted(combination.name) + " layer " + Quoted(layer.name) +
                             " " + StatWords(wanted)};
    }
    // Here every layer of the project has its right state, so a differing size means entries
    // beyond them, for example 7 states for 6 layers. No single layer can be named for that, and
    // the second string stays empty.
    if (combination.states.size() != layers.Layers().size())
        return std::pair{"it stores " + std::to_string(combination.states.size()) + " layers' states for " +
                             std::to_string(layers.Layers().size()) + " layers",
                         std::string()};
    return std::nullopt;
}

// Steps that do not act on the module prove nothing about it, and after a change of project the
// indices in `before` would belong to other combinations. The loop runs over the combinations that
// exist now, so a deleted one is not judged.
std::optional<SessionFailure> CompletenessCheck::Check(const StepView& step) {
    if (!step.ActsOnModule() || step.ReplacesProject())
        return std::nullopt;
    const Bench::Project& before = step.before;
    for (const Bench::LayerCombination& now : step.host.GetProject().Combinations()) {
        const Bench::LayerCombination* was = before.FindCombination(now.index);
        // An index that was not there before the step marks a created combination.
        if (was == nullptr) {
            if (HoldsLayersOf(now, before, true))
                continue;
            if (auto mismatch = FirstMismatch(now, before))
                return Failure(step,
                               "the new combination " + Quoted(now.name) +
                                   " is not what a create writes: " + mismatch->first,
                               {mismatch->second});
            // Reached when HoldsLayersOf refuses the combination although FirstMismatch finds its
            // states right; what is then reported is the count of layers, which FirstMismatch does
            // not look at.
            return Failure(step,
                           "the new combination " + Quoted(now.name) + " counts " +
                               std::to_string(now.layerCount) + " layers for " +
                               std::to_string(before.Layers().size()),
                           {"expect combination " + Quoted(now.name) + " count " +
                            std::to_string(before.Layers().size())});
        }
        // A combination counts as written only if something in it differs from before. One that
        // was already out of date when the step began, and was left so, must not be blamed on this
        // step.
        const bool written = !SameStates(*was, now) || was->layerCount != now.layerCount ||
                             !(was->name == now.name) || was->flags != now.flags;
        if (!written)
            continue;
        // Tested before the states, since a store may change nothing but these: a new name, other
        // flags or another count is a failure even if every layer's state is right.
        if (!(was->name == now.name) || was->flags != now.flags || was->layerCount != now.layerCount)
            return Failure(
                step,
                "a store changed more of " + Quoted(was->name) +
                    " than its layers' states: name, flags or count of layer entries",
                {"expect combination " + Quoted(was->name) + " count " + std::to_string(was->layerCount)});
        // The states are compared with the layers as they were before the step. If 3 of 6 changed
        // layers were written, the fourth is the one reported.
        if (auto mismatch = FirstMismatch(now, before))
            return Failure(step, "the store into " + Quoted(now.name) + " is half done: " + mismatch->first,
                           {mismatch->second});
    }
    return std::nullopt;
}

} // namespace Validate
