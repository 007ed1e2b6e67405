// Narration, window views and help.
#include "PictureCommand.hpp"
#include "RunnerState.hpp"
#include "Script/Help.hpp"
#include "Windows.hpp"

#include <sstream>

namespace Script {

namespace {

void Say(Runner::State& state, const Command& command) {
    state.Transcript().Add(Bench::LineKind::Narration, command.args[0].text);
}

// The description is split at its line breaks, so that each line becomes an answer of its own. A
// break at the very end adds no empty line.
void Describe(Runner::State& state, const Command& command) {
    const DG::Driver::WindowRef window = ExistingTargetWindow(command, "describe");
    std::istringstream lines(window.Describe());
    for (std::string line; std::getline(lines, line);)
        state.Answer(line);
}

void Help(Runner::State& state, const Command& command) {
    if (!command.Has(0)) {
        state.Print(HelpOverview());
        return;
    }
    // The words after `help` are looked up as one text, for example "layer hide". An unknown name
    // fails the command instead of printing the overview.
    const std::optional<std::string> help = HelpFor(command.args[0].text);
    if (!help)
        throw Failure("no command \"" + command.args[0].text + "\" (help lists the commands)");
    state.Print(*help);
}

} // namespace

void AddOutputHandlers(HandlerTable& table) {
    table["say"] = Say;
    table["describe"] = Describe;
    // Picture comes from PictureCommand.hpp; the other handlers stand above.
    table["picture"] = Picture;
    table["help"] = Help;
}

} // namespace Script
