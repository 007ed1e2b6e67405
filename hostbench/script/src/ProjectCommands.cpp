// Edits of the open project as a user makes them in the host. The module hears of them only through the
// events that a script sends, as the host would tell it.
#include "ProjectLookup.hpp"
#include "RunnerState.hpp"

#include <Bench/Utf8Path.hpp>

#include <Bench/ChangeSummary.hpp>
#include <Bench/Events.hpp>
#include <Bench/ProjectFile.hpp>

namespace Script {

namespace {

// Puts the whole command in the transcript as a User line. The editing handlers call it before
// they look up any name, so a command that then fails on an unknown layer still shows in the
// transcript as the user's attempt.
void UserEdit(Runner::State& state, const Command& command) {
    state.Transcript().Add(Bench::LineKind::User, command.ToString());
}

// The common path of the commands that alter an existing layer. The new flags are worked out from
// the layer's present ones, so whatever the change does not mention is left to Apply to carry
// over. The group is kept apart from the flag word and is written only when the change names one;
// "layer hide" therefore leaves the group alone.
void ChangeLayerFlags(Runner::State& state, const Command& command, const LayerStateWords& change) {
    UserEdit(state, command);
    Bench::Project& project = state.host.GetProject();
    const Bench::Layer& layer = FindLayer(project, command.args[0].text);
    project.SetLayerFlags(layer.index, change.Apply(layer.flags));
    if (change.group)
        project.SetLayerGroup(layer.index, *change.group);
}

// Takes a pointer to the member to set, so that hide, show, lock, unlock and wireframe share one
// body. For "layer unlock" the member is locked and on is false: the optional then holds false,
// which is a request to clear and differs from an empty optional.
void LayerSwitch(Runner::State& state, const Command& command, std::optional<bool> LayerStateWords::*member,
                 bool on) {
    LayerStateWords change;
    change.*member = on;
    ChangeLayerFlags(state, command, change);
}

// A new layer has no earlier flags, so the words are applied to 0. Without a group word it goes
// into group 1.
void LayerAdd(Runner::State& state, const Command& command) {
    UserEdit(state, command);
    const LayerStateWords& states = command.args[1].states;
    state.host.GetProject().AddLayer(ToUniString(command.args[0].text), states.Apply(0),
                                     states.group.value_or(1));
}

// The old name is looked up without regard to case, and the rename goes by index. An unknown name
// throws from FindLayer before anything is changed.
void LayerRename(Runner::State& state, const Command& command) {
    UserEdit(state, command);
    Bench::Project& project = state.host.GetProject();
    project.RenameLayer(FindLayer(project, command.args[0].text).index, ToUniString(command.args[1].text));
}

void LayerDelete(Runner::State& state, const Command& command) {
    UserEdit(state, command);
    Bench::Project& project = state.host.GetProject();
    project.DeleteLayer(FindLayer(project, command.args[0].text).index);
}

void LayerWireframe(Runner::State& state, const Command& command) {
    LayerSwitch(state, command, &LayerStateWords::wireframe, command.args[1].IsWord("on"));
}

// The number is a mask, not a bit position: with 0x100 and "on" setBits becomes 0x100, and with
// another word clearBits does. A mask with several bits changes them together.
void LayerBit(Runner::State& state, const Command& command) {
    LayerStateWords change;
    const auto mask = static_cast<std::uint32_t>(command.args[1].number);
    (command.args[2].IsWord("on") ? change.setBits : change.clearBits) = mask;
    ChangeLayerFlags(state, command, change);
}

void LayerGroup(Runner::State& state, const Command& command) {
    LayerStateWords change;
    change.group = static_cast<std::int32_t>(command.args[1].number);
    ChangeLayerFlags(state, command, change);
}

// The parsed states go through as they are, so one command can change several flags and the group
// under a single User line.
void LayerSet(Runner::State& state, const Command& command) {
    ChangeLayerFlags(state, command, command.args[1].states);
}

void CombinationAdd(Runner::State& state, const Command& command) {
    UserEdit(state, command);
    Bench::Project& project = state.host.GetProject();
    // The combination is made from the layers as they stand now. Its index is kept because the
    // reservation below needs it.
    const API_AttributeIndex index = project.AddCombinationFromLayers(ToUniString(command.args[0].text));
    // In a shared project what the user creates is reserved for the user, as a collaboration server does.
    if (project.IsShared())
        project.SetReserved(index, true);
}

void CombinationRename(Runner::State& state, const Command& command) {
    UserEdit(state, command);
    Bench::Project& project = state.host.GetProject();
    project.RenameCombination(FindCombination(project, command.args[0].text).index,
                              ToUniString(command.args[1].text));
}

// Throws from FindCombination when there is no such combination, so nothing is deleted on a
// mistyped name.
void CombinationDelete(Runner::State& state, const Command& command) {
    UserEdit(state, command);
    Bench::Project& project = state.host.GetProject();
    project.DeleteCombination(FindCombination(project, command.args[0].text).index);
}

void Current(Runner::State& state, const Command& command) {
    UserEdit(state, command);
    Bench::Project& project = state.host.GetProject();
    // Index 0 stands for no current combination. This way out leaves no note of changed layers.
    // The word is tested before any lookup, so it never reaches FindCombination.
    if (command.args[0].IsWord("none")) {
        project.MakeCurrent(0);
        return;
    }
    const Bench::LayerCombination& combination = FindCombination(project, command.args[0].text);
    // Copied before the switch, because MakeCurrent may change the layers and the note compares
    // the states on both sides of it.
    const std::vector<Bench::LayerState> before = project.CurrentLayerStates();
    project.MakeCurrent(combination.index);
    const std::vector<Bench::LayerState> after = project.CurrentLayerStates();
    state.Note(Bench::DescribeStateChanges(project, before, after));
}

// The switch also decides what "combination add" does afterwards: combinations added while it is
// on are reserved for the user. This handler itself touches no reservation.
void Shared(Runner::State& state, const Command& command) {
    UserEdit(state, command);
    state.host.GetProject().SetShared(command.args[0].IsWord("on"));
}

void Reserve(Runner::State& state, const Command& command, bool reserved) {
    UserEdit(state, command);
    Bench::Project& project = state.host.GetProject();
    project.SetReserved(FindCombination(project, command.args[0].text).index, reserved);
}

// modalDepth is above zero while Runner::State::Step runs a command for a waiting window. Opening
// or closing then would replace the project under module code that has not yet returned.
void RequireNoModalWindow(const Runner::State& state) {
    if (state.modalDepth > 0)
        throw Failure("the host does not open or close projects while the module waits in a modal window");
}

void ProjectOpen(Runner::State& state, const Command& command) {
    // Checked before UserEdit, so a refused command leaves no User line: the user could not have
    // done it.
    RequireNoModalWindow(state);
    UserEdit(state, command);
    const std::string& file = command.args[0].text;
    // The exact word "sample" selects the built-in project, and anything else is a path. A file of
    // that very name can still be reached as "./sample".
    state.host.OpenProject(file == "sample" ? Bench::SampleProject()
                                            : Bench::LoadProjectFile(state.Resolve(file)));
}

void ProjectClose(Runner::State& state, const Command& command) {
    RequireNoModalWindow(state);
    UserEdit(state, command);
    // The event goes out while the old project is still in place, so a module that handles it can
    // read what is being closed. It is sent only in the Running phase.
    if (state.host.GetPhase() == Bench::Phase::Running)
        state.host.SendEvent(Bench::ProjectEvent_Close);
    state.host.GetProject() = Bench::Project();
    state.Note("project closed: an empty project is open");
}

// Saving is not logged as a user edit, and the note is written only once SaveProjectFile has
// returned. A failed save thus leaves no line claiming success.
void ProjectSave(Runner::State& state, const Command& command) {
    const std::filesystem::path path = state.Resolve(command.args[0].text);
    Bench::SaveProjectFile(state.host.GetProject(), path);
    state.Note("project saved to " + Bench::Utf8(path));
}

void ProjectShow(Runner::State& state, const Command&) {
    // Goes through Answer and not Note, so the lines also reach the answers stream when no
    // transcript is being printed.
    for (const std::string& line : DescribeProject(state.host.GetProject()))
        state.Answer(line);
}

} // namespace

// The keys must match the verbs of the grammar letter for letter: AllHandlers throws when a verb
// has no entry. A new project command needs both its syntax there and its line here.
void AddProjectHandlers(HandlerTable& table) {
    table["project open"] = ProjectOpen;
    table["project close"] = ProjectClose;
    table["project save"] = ProjectSave;
    table["project show"] = ProjectShow;
    table["layer add"] = LayerAdd;
    table["layer rename"] = LayerRename;
    table["layer delete"] = LayerDelete;
    table["layer hide"] = [](Runner::State& s, const Command& c) {
        LayerSwitch(s, c, &LayerStateWords::hidden, true);
    };
    table["layer show"] = [](Runner::State& s, const Command& c) {
        LayerSwitch(s, c, &LayerStateWords::hidden, false);
    };
    table["layer lock"] = [](Runner::State& s, const Command& c) {
        LayerSwitch(s, c, &LayerStateWords::locked, true);
    };
    table["layer unlock"] = [](Runner::State& s, const Command& c) {
        LayerSwitch(s, c, &LayerStateWords::locked, false);
    };
    table["layer wireframe"] = LayerWireframe;
    table["layer bit"] = LayerBit;
    table["layer group"] = LayerGroup;
    table["layer set"] = LayerSet;
    table["combination add"] = CombinationAdd;
    table["combination rename"] = CombinationRename;
    table["combination delete"] = CombinationDelete;
    table["current"] = Current;
    table["shared"] = Shared;
    table["reserve"] = [](Runner::State& s, const Command& c) { Reserve(s, c, true); };
    table["unreserve"] = [](Runner::State& s, const Command& c) { Reserve(s, c, false); };
}

} // namespace Script
