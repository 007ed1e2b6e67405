// What the add-on's tests share: the built module, small projects, and a user who answers the modal windows
// that the module opens while the tests drive it through the bench host.
#pragma once

#include <Bench/Bench.hpp>
#include <DG/Driver.hpp>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace AddOnTest {

// The module as built, and variants of it that lack some of its resources (see CMakeLists.txt).
std::filesystem::path ModulePath();
std::filesystem::path ModuleWithoutDialogs(); // lacks 31001 and 31002
std::filesystem::path ModuleWithoutPalette(); // lacks 31000

constexpr Int16 PaletteMenu = 32500;
constexpr Int16 SaveMenu = 32501;
constexpr Int16 DialogMenu = 32502;

constexpr Int16 PaletteId = 31000;
constexpr Int16 LayerManagerId = 31001;
constexpr Int16 NewCombinationId = 31002;

constexpr API_NotifyEventID RefreshEvent = 0x00000002; // refreshes the palette, then tracks
constexpr API_NotifyEventID ForgetEvent = 0x00000040;  // forgets the last-used combination, empties the list
constexpr API_NotifyEventID TrackEvent = 0x00080000;   // tracks only

// Layer flags beyond the three the bench names: the host keeps such bits, and a store must carry them.
constexpr GSFlags FurtherLayerBit = 0x0100;
constexpr GSFlags HighLayerBits = 0xABCD8000; // bit 15, and bits beyond the 16 a combination stores

// Four layers in every state and three combinations created in an order that differs from their names'.
struct Office {
    Bench::Project project;
    API_AttributeIndex walls = 0;        // "Wände": locked, group 2
    API_AttributeIndex furniture = 0;    // "Möblierung": shown
    API_AttributeIndex roof = 0;         // "Dach": wireframe plus a further bit, group 5
    API_AttributeIndex helpers = 0;      // "Hilfslinien": hidden, high bits set
    API_AttributeIndex presentation = 0; // "Präsentation", created first
    API_AttributeIndex draft = 0;        // "Entwurf"
    API_AttributeIndex execution = 0;    // "Ausführung", created last
};
Office MakeOffice();

// Stands in for the user whenever a modal dialog or an alert waits: an alert in front is read and
// acknowledged; otherwise the next queued action runs. Installs itself as the toolkit's step source for
// its lifetime.
class User {
public:
    User();
    ~User();
    User(const User&) = delete;
    User& operator=(const User&) = delete;

    // Queues an action for the next time a modal window waits.
    User& Then(std::function<void()> action);
    // Queues clicking the button with this label in the front window.
    User& Click(const std::string& label);

    // For tests that make memory run out: an action that fails for want of memory (in the toolkit, before
    // anything reached the module) counts as not done, and the next one runs.
    void TolerateOutOfMemory() { toleratesOutOfMemory = true; }

    std::size_t PendingActions() const { return actions.size(); }
    // Every alert acknowledged so far, oldest first.
    const std::vector<DG::Driver::AlertView>& Alerts() const { return alerts; }
    std::vector<Int16> AlertIds() const;
    void ForgetAlerts() { alerts.clear(); }

private:
    bool NextStep();

    std::vector<std::function<void()>> actions;
    std::vector<DG::Driver::AlertView> alerts;
    bool toleratesOutOfMemory = false;
    DG::Driver::StepSource previous;
};

// The front window, which must exist.
DG::Driver::WindowRef Front();
DG::Driver::WindowRef Palette();
// Whether the toolkit still holds a window of that resource id.
bool WindowExists(Int16 resId);

// Service calls of `operation` in the transcript since line `from`; with `argumentsStart`, only those whose
// arguments begin so ("type 6").
std::size_t CountCalls(const Bench::Host& host, Bench::Operation operation, std::size_t from = 0,
                       const std::string& argumentsStart = "");
// Service calls of any operation since line `from`.
std::size_t ServiceCallsSince(const Bench::Host& host, std::size_t from);
// The debug-log lines since line `from`.
std::vector<std::string> LogLines(const Bench::Host& host, std::size_t from = 0);

// A copy of a combination's stored record, for before/after comparisons.
Bench::LayerCombination CombinationNamed(const Bench::Host& host, const char* name);
bool SameCombination(const Bench::LayerCombination& a, const Bench::LayerCombination& b);

// The states a store made now would write: every layer, low 16 bits of its flags, its group.
std::vector<Bench::LayerState> StatesNow(const Bench::Project& project);

// Makes `combination` the project's current one and tells the module, so that it becomes the last-used one.
void TrackAsLastUsed(Bench::Host& host, API_AttributeIndex combination);

} // namespace AddOnTest
