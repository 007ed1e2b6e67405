// Checks of the host's state: combinations and what they store, layers, the current combination, menus, the
// result byte of the last palette message.
#include "ProjectLookup.hpp"
#include "RunnerState.hpp"
#include "Script/Lexer.hpp"

#include <Bench/ChangeSummary.hpp>

namespace Script {

namespace {

// The combination of exactly that name; a name that differs only in case is a different name here.
const Bench::LayerCombination& ExactCombination(const Bench::Project& project, const std::string& name) {
    const Bench::LayerCombination* found = project.FindCombination(ToUniString(name));
    if (found == nullptr)
        Expected("the layer combination " + Quote(name), "none of that name");
    if (found->name.ToUtf8() != name)
        Expected("the layer combination " + Quote(name), Quote(found->name.ToUtf8()));
    return *found;
}

void ExpectStoredLayer(const Bench::Project& project, const Bench::LayerCombination& combination,
                       const std::vector<Arg>& layerOption) {
    const Bench::Layer& layer = FindLayer(project, layerOption[0].text);
    const LayerStateWords& wanted = layerOption[1].states;
    const std::string what = Quote(combination.name.ToUtf8()) + " storing " + Quote(layer.name.ToUtf8());
    const API_LayerStat* stored = combination.FindState(layer.index);
    if (stored == nullptr)
        Expected(what, "no state stored for that layer");
    if (!wanted.Matches(stored->flags, stored->intersectionGroup))
        Expected(what + " " + wanted.ToString(),
                 DescribeLayerState(stored->flags, stored->intersectionGroup));
}

void ExpectCombination(Runner::State& state, const Command& command) {
    const Bench::Project& project = state.host.GetProject();
    const Bench::LayerCombination& combination = ExactCombination(project, command.args[0].text);
    const std::string what = "the layer combination " + Quote(combination.name.ToUtf8());
    if (const Arg* index = command.Option("index"); index != nullptr && combination.index != index->number)
        Expected(what + " at index " + std::to_string(index->number),
                 "index " + std::to_string(combination.index));
    if (const Arg* count = command.Option("count");
        count != nullptr && combination.layerCount != count->number)
        Expected(what + " with a stored count of " + std::to_string(count->number),
                 std::to_string(combination.layerCount));
    if (command.HasOption("layer"))
        ExpectStoredLayer(project, combination, command.options.at("layer"));
}

void ExpectNoCombination(Runner::State& state, const Command& command) {
    const Bench::LayerCombination* found =
        state.host.GetProject().FindCombination(ToUniString(command.args[0].text));
    if (found != nullptr)
        Expected("no layer combination " + Quote(command.args[0].text),
                 Quote(found->name.ToUtf8()) + " at index " + std::to_string(found->index));
}

void ExpectLayer(Runner::State& state, const Command& command) {
    const Bench::Layer& layer = FindLayer(state.host.GetProject(), command.args[0].text);
    const LayerStateWords& wanted = command.args[1].states;
    if (!wanted.Matches(layer.flags, layer.intersectionGroup))
        Expected("the layer " + Quote(layer.name.ToUtf8()) + " " + wanted.ToString(),
                 DescribeLayerState(layer.flags, layer.intersectionGroup));
}

void ExpectCurrent(Runner::State& state, const Command& command) {
    const Bench::Project& project = state.host.GetProject();
    const std::string current = DescribeCurrent(project);
    const std::string wanted =
        command.args[0].IsWord("none") ? std::string("none") : Quote(command.args[0].text);
    if (current != wanted)
        Expected("the current combination " + wanted, current);
}

void ExpectMenu(Runner::State& state, const Command& command) {
    const Arg& menu = command.args[0];
    const Bench::Menu* found = menu.IsNumber() ? state.host.FindMenu(static_cast<Int16>(menu.number))
                                               : state.host.FindMenu(std::string_view(menu.text));
    if (found == nullptr)
        Expected("the menu " + menu.ToString(), "no such menu registered");
    if (const Arg* flags = command.Option("flags"); flags != nullptr && found->itemFlags != flags->number)
        Expected("the menu " + menu.ToString() + " with item flags " + std::to_string(flags->number),
                 "item flags " + std::to_string(found->itemFlags));
}

void ExpectResult(Runner::State& state, const Command& command) {
    if (!state.lastPalette)
        Expected("a palette result byte", "no palette message sent yet");
    const Bench::PaletteMessageResult& last = *state.lastPalette;
    const std::string saw = last.resultByteWritten ? "the byte " + std::to_string(last.resultByte)
                                                   : std::string("the byte left as the host passed it");
    if (command.args[0].IsWord("unwritten")) {
        if (last.resultByteWritten)
            Expected("the result byte left as the host passed it", saw);
        return;
    }
    if (!last.resultByteWritten || last.resultByte != command.args[0].number)
        Expected("the result byte " + std::to_string(command.args[0].number), saw);
}

} // namespace

void AddStateCheckHandlers(HandlerTable& table) {
    table["expect combination"] = ExpectCombination;
    table["expect no-combination"] = ExpectNoCombination;
    table["expect layer"] = ExpectLayer;
    table["expect current"] = ExpectCurrent;
    table["expect menu"] = ExpectMenu;
    table["expect result"] = ExpectResult;
}

} // namespace Script
