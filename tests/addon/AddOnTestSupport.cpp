/*
 * Builds a small office project, plays the user in the toolkit's windows and reads the host's
 * transcript and project for the tests. A User installs itself as the toolkit's step source;
 * whenever the toolkit asks for a step, it acknowledges an alert in front or runs the next queued
 * action. The transcript readers take a start position, so a test can note the length before an
 * act and look just at what came after. Combinations and layer states are returned as copies, to
 * be compared once the project has changed.
 */
#include "AddOnTestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <utility>

namespace AddOnTest {

std::filesystem::path ModulePath() {
    return QMR_ADDON_MODULE;
}

std::filesystem::path ModuleWithoutDialogs() {
    return QMR_ADDON_WITHOUT_DIALOGS;
}

std::filesystem::path ModuleWithoutPalette() {
    return QMR_ADDON_WITHOUT_PALETTE;
}

// The four layers exist before the combinations are made from them. They differ in flags, some
// with bits beyond the usual ones, so that a lost or altered bit can be noticed.
Office MakeOffice() {
    Office office;
    Bench::Project& project = office.project;
    office.walls = project.AddLayer("Wände", API_LayerFlag_Locked, 2);
    office.furniture = project.AddLayer("Möblierung", 0, 1);
    office.roof = project.AddLayer("Dach", API_LayerFlag_Wireframe | FurtherLayerBit, 5);
    office.helpers = project.AddLayer("Hilfslinien", API_LayerFlag_Hidden | HighLayerBits, 1);
    office.presentation = project.AddCombinationFromLayers("Präsentation");
    office.draft = project.AddCombinationFromLayers("Entwurf");
    office.execution = project.AddCombinationFromLayers("Ausführung");
    return office;
}

// The installed function captures `this`, so a User must stay at its address while it is
// installed. The source it replaces is kept for the destructor.
User::User() : previous(DG::Driver::SetStepSource([this] { return NextStep(); })) {}

// Puts back the source found at construction, so nested Users must end in reverse order.
User::~User() {
    DG::Driver::SetStepSource(std::move(previous));
}

User& User::Then(std::function<void()> action) {
    actions.push_back(std::move(action));
    return *this;
}

// The label is copied because the click runs later. The front window is looked up at that time
// too, so the click goes to whatever is open then.
User& User::Click(const std::string& label) {
    return Then([label] { Front().ItemByText(label).Click(); });
}

std::vector<Int16> User::AlertIds() const {
    std::vector<Int16> ids;
    for (const DG::Driver::AlertView& alert : alerts)
        ids.push_back(alert.id);
    return ids;
}

// One call makes one step: true when something was done, false when nothing is left or an action
// failed. Alerts come before queued actions, so a test need not queue their dismissal.
bool User::NextStep() {
    try {
        const DG::Driver::WindowRef front = DG::Driver::WindowRef::Front();
        if (front.Exists() && front.Kind() == DG::Driver::WindowKind::Alert) {
            // Noted before it is acknowledged, while the alert is still there to be read.
            alerts.push_back(front.Alert());
            front.Acknowledge();
            return true;
        }
        if (actions.empty())
            return false;
        // Taken out of the queue before it runs: an action that opens a modal window can lead to
        // another NextStep, which must find the following action, and one that calls Then may move
        // the vector's contents.
        const std::function<void()> action = std::move(actions.front());
        actions.erase(actions.begin());
        action();
        return true;
    } catch (const std::bad_alloc&) {
        // The action that ran out of memory has already left the queue, so going on means the next
        // one, not a second try.
        if (toleratesOutOfMemory)
            return true;
        ADD_FAILURE() << "user action failed: out of memory";
        return false;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "user action failed: " << e.what();
        return false;
    }
}

DG::Driver::WindowRef Front() {
    DG::Driver::WindowRef front = DG::Driver::WindowRef::Front();
    if (!front.Exists())
        throw DG::Driver::Refused("no window in front");
    return front;
}

DG::Driver::WindowRef Palette() {
    return DG::Driver::WindowRef::ById(PaletteId);
}

bool WindowExists(Int16 resId) {
    return std::ranges::any_of(DG::Driver::WindowRef::All(),
                               [resId](const DG::Driver::WindowRef& window) { return window.Id() == resId; });
}

// The opening bracket ends the operation's name, so a longer name with the same start does not
// match. The arguments are a prefix: "1" also counts a call whose arguments begin with "12".
std::size_t CountCalls(const Bench::Host& host, Bench::Operation operation, std::size_t from,
                       const std::string& argumentsStart) {
    const std::string start = std::string(Bench::OperationName(operation)) + "(" + argumentsStart;
    const std::vector<Bench::Line>& lines = host.GetTranscript().Lines();
    std::size_t count = 0;
    for (std::size_t i = from; i < lines.size(); ++i) {
        if (lines[i].kind == Bench::LineKind::Service && lines[i].text.rfind(start, 0) == 0)
            ++count;
    }
    return count;
}

std::size_t ServiceCallsSince(const Bench::Host& host, std::size_t from) {
    const std::vector<Bench::Line>& lines = host.GetTranscript().Lines();
    std::size_t count = 0;
    for (std::size_t i = from; i < lines.size(); ++i) {
        // Service lines that begin with a blank are not counted as calls.
        if (lines[i].kind == Bench::LineKind::Service && lines[i].text.rfind(' ', 0) != 0)
            ++count;
    }
    return count;
}

std::vector<std::string> LogLines(const Bench::Host& host, std::size_t from) {
    std::vector<std::string> logged;
    const std::vector<Bench::Line>& lines = host.GetTranscript().Lines();
    for (std::size_t i = from; i < lines.size(); ++i) {
        if (lines[i].kind == Bench::LineKind::Log)
            logged.push_back(lines[i].text);
    }
    return logged;
}

// Returns a copy, so a test can hold the state from before an act and pass it to SameCombination
// afterwards. An unknown name throws.
Bench::LayerCombination CombinationNamed(const Bench::Host& host, const char* name) {
    const Bench::LayerCombination* combination = host.GetProject().FindCombination(GS::UniString(name));
    if (combination == nullptr)
        throw Bench::Error(std::string("no combination ") + name);
    return *combination;
}

// Includes `reserved` and `filler`, so changes there count as well. The sizes are compared first
// because the loop indexes both lists, and the order of the states matters.
bool SameCombination(const Bench::LayerCombination& a, const Bench::LayerCombination& b) {
    if (a.index != b.index || a.name != b.name || a.flags != b.flags || a.layerCount != b.layerCount ||
        a.reserved != b.reserved || a.states.size() != b.states.size())
        return false;
    for (std::size_t i = 0; i < a.states.size(); ++i) {
        const API_LayerStat& x = a.states[i].stat;
        const API_LayerStat& y = b.states[i].stat;
        if (a.states[i].layer != b.states[i].layer || x.flags != y.flags || x.filler != y.filler ||
            x.intersectionGroup != y.intersectionGroup)
            return false;
    }
    return true;
}

std::vector<Bench::LayerState> StatesNow(const Bench::Project& project) {
    std::vector<Bench::LayerState> states;
    for (const Bench::Layer& layer : project.Layers()) {
        Bench::LayerState state;
        state.layer = layer.index;
        // Keeps the low 16 bits, as the field is a UInt16: flags of 0x00050002 would become
        // 0x0002.
        state.stat.flags = static_cast<UInt16>(layer.flags & 0xFFFF);
        state.stat.filler = 0;
        state.stat.intersectionGroup = layer.intersectionGroup;
        states.push_back(state);
    }
    return states;
}

// The combination is made current before the event goes out, so that a handler asking for the
// current one during the event gets this one.
void TrackAsLastUsed(Bench::Host& host, API_AttributeIndex combination) {
    host.GetProject().MakeCurrent(combination);
    host.SendEvent(TrackEvent);
}

} // namespace AddOnTest
