/*
 * Keeps the lines a session plays and writes them out as a replayable script that ends with
 * checks. Add records a line before its outcome is known, Failed may later turn that step into a
 * comment, and Text prints the opening lines, the steps and then the `expect` lines. Those checks
 * are read from the host and its windows when Text is called, not gathered step by step.
 */
#include "SessionScript.hpp"

#include <DG/Driver.hpp>
#include <Script/Lexer.hpp>

#include <algorithm>
#include <set>
#include <sstream>

namespace Server {

namespace {

// A failure reason is printed inside one `#` line; a line break in it would push the rest onto a
// line of its own, outside the comment.
std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

std::string StateWords(UInt32 flags, Int32 group) {
    Script::LayerStateWords words;
    words.hidden = (flags & API_LayerFlag_Hidden) != 0;
    words.locked = (flags & API_LayerFlag_Locked) != 0;
    words.wireframe = (flags & API_LayerFlag_Wireframe) != 0;
    words.group = group;
    return words.ToString();
}

std::string Name(const GS::UniString& name) {
    return Script::Quote(name.ToUtf8());
}

void LayerChecks(std::ostream& out, const Bench::Project& project) {
    for (const Bench::Layer& layer : project.Layers())
        out << "expect layer " << Name(layer.name) << ' ' << StateWords(layer.flags, layer.intersectionGroup)
            << '\n';
}

void CombinationChecks(std::ostream& out, const Bench::Project& project,
                       const std::vector<std::string>& written) {
    const std::set<std::string> names(written.begin(), written.end());
    for (const Bench::LayerCombination& combination : project.Combinations()) {
        out << "expect combination " << Name(combination.name) << " index " << combination.index << " count "
            << combination.layerCount << '\n';
        if (!names.contains(combination.name.ToUtf8()))
            continue;
        // A stored state whose layer is not found in the project gets no line, since the check has
        // to name the layer.
        for (const Bench::LayerState& state : combination.states)
            if (const Bench::Layer* layer = project.FindLayer(state.layer))
                out << "expect combination " << Name(combination.name) << " layer " << Name(layer->name)
                    << ' ' << StateWords(state.stat.flags, state.stat.intersectionGroup) << '\n';
    }
    const Bench::LayerCombination* current = project.FindCombination(project.CurrentCombination());
    out << "expect current " << (current != nullptr ? Name(current->name) : std::string("none")) << '\n';
}

void MenuChecks(std::ostream& out, const Bench::Host& host) {
    for (const Bench::Menu& menu : host.Menus())
        out << "expect menu " << menu.resourceId << " flags " << menu.itemFlags << '\n';
}

void PaletteChecks(std::ostream& out) {
    for (const DG::Driver::WindowRef& window : DG::Driver::WindowRef::All()) {
        if (window.Kind() != DG::Driver::WindowKind::Palette)
            continue;
        const std::string in = " in " + std::to_string(window.Id());
        out << "expect window " << window.Id() << (window.IsVisible() ? " visible" : " hidden") << '\n';
        const DG::Driver::ItemRef list = window.List();
        if (!list.Exists())
            continue;
        // The rows share one line: window 31000 with rows A and B, the second selected, gives
        // `expect rows "A" "B" in 31000` and then `expect selected 2 in 31000`. An empty list
        // still gives `expect rows in 31000`.
        out << "expect rows";
        for (const std::string& row : list.Rows())
            out << ' ' << Script::Quote(row);
        out << in << '\n';
        // Rows count from 1 here, so 0 is free to mean that nothing is selected.
        const Int16 selected = list.Selected();
        out << "expect selected " << (selected == 0 ? std::string("none") : std::to_string(selected)) << in
            << '\n';
    }
}

} // namespace

SessionScript::SessionScript(std::vector<std::string> opening) : opening(std::move(opening)) {}

// The step number is an index into `steps` and stays valid because steps are only appended.
std::size_t SessionScript::Add(const Script::Command& command, int depth) {
    steps.push_back(Step{command.ToString(), depth, ""});
    return steps.size() - 1;
}

void SessionScript::Failed(std::size_t step, const std::string& reason) {
    // An unknown step number is ignored, and the first reason stands if the same step fails again.
    if (step < steps.size() && steps[step].failure.empty())
        steps[step].failure = OneLine(reason);
}

std::string SessionScript::Text(const Bench::Host& host, const std::vector<std::string>& written) const {
    std::ostringstream out;
    out << "# A session of qmr-host serve. Replay it with: qmr-host run FILE\n";
    for (const std::string& line : opening)
        out << line << '\n';
    for (const Step& step : steps) {
        // Four spaces for each modal window: depth 2 indents by 8.
        const std::string indent(static_cast<std::size_t>(step.depth) * 4, ' ');
        if (step.failure.empty())
            out << indent << step.line << '\n';
        else
            out << indent << "# not done: " << step.line << " (" << step.failure << ")\n";
    }
    out << "\n# The state the session reached.\n";
    MenuChecks(out, host);
    PaletteChecks(out);
    LayerChecks(out, host.GetProject());
    CombinationChecks(out, host.GetProject(), written);
    return out.str();
}

} // namespace Server
