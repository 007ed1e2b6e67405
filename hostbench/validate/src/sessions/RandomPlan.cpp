/*
 * Plays a user and a host at random: each call of NextLine looks at the windows and the project as
 * they are now and gives one script line that fits them. Control starts there, past the opening of
 * a project and the loading of the module, and goes to one helper for an alert, a modal window, a
 * palette, the project or the host. The helpers mostly gather the possible lines and pick one,
 * listing a line several times to make it likelier. All choices draw from one seeded generator, so
 * an added, removed or reordered draw changes the rest of the session a seed gives.
 */
#include "RandomPlan.hpp"

#include <Bench/Events.hpp>
#include <Bench/Utf8Path.hpp>
#include <DG/Driver.hpp>
#include <Script/Lexer.hpp>

namespace Validate {

namespace {

using DG::Driver::ItemKind;
using DG::Driver::ItemRef;
using DG::Driver::WindowKind;
using DG::Driver::WindowRef;

std::string Quoted(const GS::UniString& name) {
    return Script::Quote(name.ToUtf8());
}

// A button by its label where the label names it alone, else by its number.
std::string ButtonName(const WindowRef& window, const ItemRef& button) {
    const std::string label = button.Text();
    // A label whose lookup ends at another item would click the wrong button, so the numbers are
    // compared first.
    if (!label.empty() && window.ItemByText(label).Number() == button.Number())
        return Script::Quote(label);
    return std::to_string(button.Number());
}

} // namespace

RandomPlan::RandomPlan(std::uint64_t seed, std::size_t steps, std::filesystem::path module,
                       std::vector<std::filesystem::path> starts, std::vector<std::filesystem::path> opens)
    : random(seed), steps(steps), module(std::move(module)), starts(std::move(starts)),
      opens(std::move(opens)) {}

// Gives 0 to bound - 1. A bound of 0 also gives 0, which is no valid index, so callers check that
// a list has entries before they index it with the result.
std::size_t RandomPlan::Below(std::size_t bound) {
    return bound == 0 ? 0 : static_cast<std::size_t>(random() % bound);
}

bool RandomPlan::Chance(int percent) {
    return static_cast<int>(Below(100)) < percent;
}

std::optional<std::string> RandomPlan::NextLine(Bench::Host& host) {
    // The limit counts the project and module lines too: 10 steps with starts given leave 8 for
    // the session proper.
    if (issued >= steps)
        return std::nullopt;
    // The project first, before the module hears of anything; then the module.
    if (issued == 0 && !starts.empty()) {
        ++issued;
        return "project open " + Script::Quote(Bench::Utf8(starts[Below(starts.size())]));
    }
    // The increment runs on every later call as well and counts that line. With starts, the module
    // loads when issued is 1, on the second call; without, when it is 0, on the first.
    if (issued++ <= (starts.empty() ? 0 : 1))
        return LoadLine(module);
    // A window in front that waits for an answer comes before everything else; palette, project
    // and host lines are considered only without one.
    const WindowRef front = WindowRef::Front();
    if (front.Exists() && front.Kind() == WindowKind::Alert)
        return AlertLine(front);
    if (front.Exists() && front.Kind() == WindowKind::Modal)
        return WindowLine(front, "", host.GetProject());
    // With a usable palette the shares are 35% palette, 26% project (40% of the remaining 65%) and
    // 39% host. Without one, PaletteLine gives nothing and the split is 40 to 60.
    if (Chance(35))
        if (std::optional<std::string> line = PaletteLine(host.GetProject()))
            return line;
    if (Chance(40))
        return ProjectLine(host.GetProject());
    return HostLine(host);
}

std::string RandomPlan::AlertLine(const WindowRef& alert) {
    const std::vector<std::string> buttons = alert.Alert().buttons;
    std::vector<int> present;
    // Buttons keep their position, counted from 1, when an empty label is left out: "Yes", "",
    // "No" gives 1 and 3.
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (!buttons[i].empty())
            present.push_back(static_cast<int>(i) + 1);
    if (present.size() <= 1)
        return "ok";
    return "acknowledge " + std::to_string(present[Below(present.size())]);
}

// What the host does by itself: an event the module subscribed, a palette message, a menu command.
std::string RandomPlan::HostLine(const Bench::Host& host) {
    std::vector<std::string> choices;
    for (const Bench::NamedProjectEvent& event : Bench::NamedProjectEvents())
        if ((host.EventMask() & event.value) != 0)
            choices.push_back(std::string("event ") + event.name);
    // The line names no palette, so it is offered only while exactly one modeless window exists.
    if (host.ModelessWindows().size() == 1)
        for (int message = 1; message <= 7; ++message)
            choices.push_back("palette " + std::to_string(message));
    // Two subscribed events, one modeless window and one menu make 2 + 7 + 3 = 12 entries, of
    // which the menu has 3.
    for (const Bench::Menu& menu : host.Menus())
        for (int weight = 0; weight < 3; ++weight)
            choices.push_back("menu " + std::to_string(menu.resourceId));
    if (choices.empty())
        return "event open-project";
    return choices[Below(choices.size())];
}

// What the host's user does to the project: layer states, combinations, the current one, sharing.
std::string RandomPlan::ProjectLine(const Bench::Project& project) {
    const auto& layers = project.Layers();
    const auto& combinations = project.Combinations();
    // A pick whose list is empty falls through to the later cases. With neither layers nor
    // combinations, only 7 and 9 keep their own meaning, and the other ten picks open or close a
    // project.
    const std::size_t pick = Below(12);
    if (pick < 5 && !layers.empty()) {
        const std::string layer = Quoted(layers[Below(layers.size())].name);
        const char* edits[] = {"hide", "show", "lock", "unlock"};
        // Values 0 to 3 reach the default, which draws again among four edits, so all seven kinds
        // of edit are equally likely.
        switch (Below(7)) {
        case 4:
            return "layer wireframe " + layer + (Chance(50) ? " on" : " off");
        case 5:
            return "layer group " + layer + " " + std::to_string(1 + Below(9));
        case 6:
            return "layer bit " + layer + " 0x0100" + (Chance(50) ? " on" : " off");
        default:
            return std::string("layer ") + edits[Below(4)] + " " + layer;
        }
    }
    if (pick < 7 && !combinations.empty())
        return Chance(80) ? "current " + Quoted(combinations[Below(combinations.size())].name)
                          : "current none";
    if (pick == 7)
        return "combination add " + Script::Quote(Name(project));
    if (pick == 8 && !combinations.empty()) {
        const std::string which = Quoted(combinations[Below(combinations.size())].name);
        return Chance(50) ? "combination delete " + which
                          : "combination rename " + which + " " + Script::Quote(Name(project));
    }
    if (pick == 9)
        return project.IsShared() ? "shared off" : "shared on";
    if (pick == 10 && !combinations.empty())
        return (Chance(50) ? "reserve " : "unreserve ") +
               Quoted(combinations[Below(combinations.size())].name);
    return Chance(70) ? OpenProject() : "project close";
}

std::string RandomPlan::OpenProject() {
    // The extra value past the last index stands for the sample, which is therefore the only
    // choice when opens is empty.
    const std::size_t pick = Below(opens.size() + 1);
    return pick == opens.size() ? "project open sample"
                                : "project open " + Script::Quote(Bench::Utf8(opens[pick]));
}

// A name to type or give: mostly new ones, sometimes one in use (in another case too), blank or odd ones.
std::string RandomPlan::Name(const Bench::Project& project) {
    const auto& combinations = project.Combinations();
    switch (Below(8)) {
    case 0:
        return "";
    case 1:
        return " Grünanlage ";
    case 2:
        if (!combinations.empty()) {
            std::string name = combinations[Below(combinations.size())].name.ToUtf8();
            return Chance(50) ? name : name + " ";
        }
        [[fallthrough]];
    default:
        // Only 40 numbers, so names recur within a session and can meet those a project already
        // holds, such as "kombination 2", which differs only in case.
        return "Kombination " + std::to_string(1 + Below(40));
    }
}

// A visible palette the user can act in, and something to do in it.
std::optional<std::string> RandomPlan::PaletteLine(const Bench::Project& project) {
    std::vector<WindowRef> palettes;
    for (const WindowRef& window : WindowRef::All())
        if (window.Kind() == WindowKind::Palette && window.IsVisible() && window.IsEventProcessing())
            palettes.push_back(window);
    if (palettes.empty())
        return std::nullopt;
    // The palette need not be the front window, so its id goes into the line.
    const WindowRef& palette = palettes[Below(palettes.size())];
    return WindowLine(palette, " in " + std::to_string(palette.Id()), project);
}

// Something the user does in a window: a button, a row, a text, the size, the close box.
std::string RandomPlan::WindowLine(const WindowRef& window, const std::string& in,
                                   const Bench::Project& project) {
    // Two enabled buttons and a list of three rows give 6 clicks, 3 selections, 2 double-clicks, a
    // resize and a close: 13 entries.
    std::vector<std::string> choices;
    for (const ItemRef& item : window.Items()) {
        if (!item.IsEnabled())
            continue;
        if (item.Kind() == ItemKind::Button)
            for (int weight = 0; weight < 3; ++weight)
                choices.push_back("click " + ButtonName(window, item) + in);
        if (item.Kind() == ItemKind::List) {
            const std::size_t rows = item.Rows().size();
            for (std::size_t row = 1; row <= rows && row <= 6; ++row) {
                choices.push_back("select " + std::to_string(row) + in);
                if (row <= 2)
                    choices.push_back("double-click " + std::to_string(row) + in);
            }
        }
        if (item.Kind() == ItemKind::Edit)
            for (int weight = 0; weight < 3; ++weight)
                choices.push_back("type " + Script::Quote(Name(project)) + " into " +
                                  std::to_string(item.Number()) + in);
    }
    // Each change lies between -10 and 30. The cast comes before the subtraction because an
    // unsigned value below 10 would wrap around. This entry and the close are added whatever the
    // items are, so the list is never empty.
    choices.push_back("resize " + std::to_string(static_cast<int>(Below(41)) - 10) + " " +
                      std::to_string(static_cast<int>(Below(41)) - 10) + in);
    choices.push_back("close" + in);
    return choices[Below(choices.size())];
}

} // namespace Validate
