// Re-entry while a modal window waits. A host runs its event loop while an alert or a modal dialog of the
// module waits, so project events and palette messages arrive in the middle of the module's own work. Every
// modal window the validator can bring up (through the host's own first actions, each menu command, each
// palette button, and each button of a modal dialog that came up, two windows deep) gets, while it waits,
// every subscribed event and every palette message, one at a time: the host must survive each, and for a
// known add-on the window still waits afterwards.
#include "CheckGroups.hpp"
#include "SessionSupport.hpp"
#include "Steps.hpp"

#include "sessions/Projects.hpp"

#include <Bench/Events.hpp>
#include <Bench/ProjectFile.hpp>
#include <Bench/Quoted.hpp>
#include <DG/Driver.hpp>

#include <cstdio>
#include <deque>
#include <map>
#include <set>

namespace Validate {

namespace {

using DG::Driver::ItemKind;
using DG::Driver::WindowKind;
using DG::Driver::WindowRef;

// How deep a path of buttons reaches into modal dialogs opened from modal dialogs.
constexpr std::size_t DeepestPath = 2;
// Paths tried on one project at the most.
constexpr std::size_t MostPaths = 40;
// How many modal windows may wait one above the other for the one in front to be probed: a window that the
// probe's own events bring up again is probed, and the one that brings up over it is closed.
constexpr int DeepestStack = 2;

// The modal dialogs and alerts waiting now.
int WaitingModals() {
    int waiting = 0;
    for (const WindowRef& window : WindowRef::All())
        if (window.Kind() != WindowKind::Palette && window.IsVisible())
            ++waiting;
    return waiting;
}

// A way to bring up modal windows: what the host does first (a menu command, or a click in a palette),
// then the buttons clicked in the modal dialogs that come up, the n-th in the n-th.
struct Path {
    std::string opener;           // "" (the host's first actions alone), "menu 32502", "click 3 in 31000"
    std::vector<Int16> buttons;   // item numbers
    std::vector<std::string> via; // the windows the buttons are clicked in, for the words
};

std::string WindowName(const WindowRef& window) {
    if (window.Kind() == WindowKind::Alert)
        return "alert " + std::to_string(window.Id());
    return "modal dialog " + std::to_string(window.Id()) + " " + Bench::Quoted(window.Title());
}

std::string PathWords(const Path& path) {
    std::string words = path.opener.empty() ? "the host's first actions" : path.opener;
    for (std::size_t i = 0; i < path.buttons.size(); ++i)
        words += ", then button " + std::to_string(path.buttons[i]) + " in " + path.via[i];
    return words;
}

// A modal dialog that came up, with the buttons that lead on from it.
struct Found {
    std::size_t depth = 0; // the path's buttons clicked before it came up
    std::string window;
    std::vector<Int16> buttons;
};

// The toolkit's step source while a path is played: it probes every modal window that comes up, clicks the
// path's buttons, and closes the rest.
class ModalProbe {
public:
    ModalProbe(CheckContext& context, Bench::Host& host, const Path& path, bool mustWait)
        : context(context), host(host), path(path), mustWait(mustWait) {
        previous = DG::Driver::SetStepSource([this] { return Step(); });
    }
    ~ModalProbe() { DG::Driver::SetStepSource(previous); }
    ModalProbe(const ModalProbe&) = delete;
    ModalProbe& operator=(const ModalProbe&) = delete;

    // From now on the path's buttons are for the windows that come up.
    void OpenerStarts() { openerStarted = true; }

    std::optional<std::string> failure;
    std::vector<Found> found;
    std::size_t windowsProbed = 0;
    std::size_t callsWhileWaiting = 0;

private:
    bool Step() {
        try {
            const WindowRef front = WindowRef::Front();
            if (!front.Exists() || front.Kind() == WindowKind::Palette)
                return false;
            if (!failure && WaitingModals() <= DeepestStack && probed.insert(front.Serial()).second) {
                Probe(front);
                return true;
            }
            if (!failure && front.Kind() == WindowKind::Modal && openerStarted &&
                clicked < path.buttons.size() && depthOf[front.Serial()] == clicked) {
                const DG::Driver::ItemRef button = front.Item(path.buttons[clicked++]);
                host.AsUser([&] { button.Click(); });
                return true;
            }
            return Close(front);
        } catch (...) {
            return false;
        }
    }

    // Every subscribed event and every palette message while `window` waits.
    void Probe(const WindowRef& window) {
        ++windowsProbed;
        const std::string name = WindowName(window);
        depthOf[window.Serial()] = clicked;
        if (window.Kind() == WindowKind::Modal && openerStarted) {
            Found dialog{clicked, name, {}};
            for (const DG::Driver::ItemRef& item : window.Items())
                if (item.Kind() == ItemKind::Button && item.IsEnabled())
                    dialog.buttons.push_back(item.Number());
            found.push_back(std::move(dialog));
        }
        for (const auto& [what, call] : ReentrantCalls()) {
            ++callsWhileWaiting;
            std::string unit = what;
            unit += " while " + name + " waits (" + PathWords(path) + ")";
            failure = RunStep(context, host, unit, [&, &call = call]() -> std::optional<std::string> {
                call();
                if (mustWait && !WindowRef::BySerial(window.Serial()).Exists())
                    return name + " is gone: it was to wait until the user closes it";
                return std::nullopt;
            });
            if (failure)
                return;
        }
    }

    // What the host sends by itself while a modal window waits.
    std::vector<std::pair<std::string, std::function<void()>>> ReentrantCalls() {
        std::vector<std::pair<std::string, std::function<void()>>> calls;
        for (const Bench::NamedProjectEvent& event : Bench::NamedProjectEvents())
            if ((host.EventMask() & event.value) != 0)
                calls.emplace_back(std::string("event ") + event.name,
                                   [this, value = event.value] { host.SendEvent(value); });
        for (const Bench::ModelessWindow& window : host.ModelessWindows())
            for (API_PaletteMessageID message = 1; message <= 7; ++message)
                calls.emplace_back("palette message " + std::to_string(message) + " to window " +
                                       std::to_string(window.referenceId),
                                   [this, message, id = window.referenceId] {
                                       if (host.GetPhase() == Bench::Phase::Running)
                                           host.SendPaletteMessage(message, id);
                                   });
        return calls;
    }

    bool Close(const WindowRef& front) { return closing.Close(host, front); }

    CheckContext& context;
    Bench::Host& host;
    const Path& path;
    bool mustWait;
    DG::Driver::StepSource previous;
    bool openerStarted = false;
    std::size_t clicked = 0;
    std::set<Int64> probed;
    std::map<Int64, std::size_t> depthOf;
    UserClosing closing;
};

// The buttons of the palettes shown now, as openers.
std::vector<std::string> PaletteOpeners() {
    std::vector<std::string> openers;
    for (const WindowRef& window : WindowRef::All())
        if (window.Kind() == WindowKind::Palette && window.IsVisible() && window.IsEventProcessing())
            for (const DG::Driver::ItemRef& item : window.Items())
                if (item.Kind() == ItemKind::Button && item.IsEnabled())
                    openers.push_back("click " + std::to_string(item.Number()) + " in " +
                                      std::to_string(window.Id()));
    return openers;
}

struct PathRun {
    std::optional<std::string> failure;
    std::vector<Found> found;
    std::vector<std::string>
        openers; // the menus and palette buttons there were, from the host's first actions
    std::size_t windowsProbed = 0;
    std::size_t calls = 0;
};

// The host's first actions: the project opened, the palettes shown.
std::optional<std::string> FirstActions(CheckContext& context, Bench::Host& host) {
    if ((host.EventMask() & Bench::ProjectEvent_Open) != 0)
        if (auto failure = RunStep(context, host, "event open-project", [&]() -> std::optional<std::string> {
                host.SendEvent(Bench::ProjectEvent_Open);
                return std::nullopt;
            }))
            return failure;
    for (const Bench::ModelessWindow& window : std::vector(host.ModelessWindows()))
        if (auto failure = RunStep(context, host, "palette message 6", [&]() -> std::optional<std::string> {
                if (host.GetPhase() == Bench::Phase::Running)
                    host.SendPaletteMessage(6, window.referenceId);
                return std::nullopt;
            }))
            return failure;
    return std::nullopt;
}

std::optional<std::string> RunOpener(CheckContext& context, Bench::Host& host, const std::string& opener) {
    return RunStep(context, host, opener, [&]() -> std::optional<std::string> {
        int number = 0;
        int window = 0;
        if (std::sscanf(opener.c_str(), "menu %d", &number) == 1)
            host.RunMenu(static_cast<Int16>(number));
        else if (std::sscanf(opener.c_str(), "click %d in %d", &number, &window) == 2) {
            const DG::Driver::ItemRef button =
                WindowRef::ById(static_cast<Int16>(window)).Item(static_cast<Int16>(number));
            host.AsUser([&] { button.Click(); });
        }
        return std::nullopt;
    });
}

PathRun PlayPath(CheckContext& context, const Bench::Project& project, const Path& path, bool mustWait) {
    PathRun run;
    const auto host = context.MakeHost(project);
    ModalProbe probe(context, *host, path, mustWait);
    const auto finish = [&](const std::optional<std::string>& failure) {
        run.failure = failure ? failure : probe.failure;
        run.found = probe.found;
        run.windowsProbed = probe.windowsProbed;
        run.calls = probe.callsWhileWaiting;
        return run;
    };
    if (auto why = LoadCleanly(context, *host))
        return finish(why);
    if (auto failure = FirstActions(context, *host); failure || probe.failure)
        return finish(failure);
    if (path.opener.empty()) {
        for (const Bench::Menu& menu : host->Menus())
            run.openers.push_back("menu " + std::to_string(menu.resourceId));
        for (std::string& opener : PaletteOpeners())
            run.openers.push_back(std::move(opener));
        return finish(std::nullopt);
    }
    probe.OpenerStarts();
    return finish(RunOpener(context, *host, path.opener));
}

struct NamedProject {
    std::string name;
    Bench::Project project;
    bool deep; // the paths into the windows too, or the host's first actions alone
};

std::vector<NamedProject> Projects(int level) {
    std::vector<NamedProject> projects;
    projects.push_back(NamedProject{"the sample project", Bench::SampleProject(), true});
    // More combinations than a list box holds rows: a module may have to say so while it builds its windows.
    if (level >= 3)
        projects.push_back(NamedProject{"a project of 32768 combinations", LargeProject(3, 32768), false});
    return projects;
}

Outcome WhileModalWaits(CheckContext& context) {
    const std::unique_ptr<Profile> profile = ProfileOf(context);
    const bool mustWait = profile != nullptr;
    std::size_t paths = 0;
    std::size_t windows = 0;
    std::size_t calls = 0;
    for (const NamedProject& project : Projects(context.Level())) {
        std::deque<Path> queue{Path{}};
        std::set<std::string> seen;
        std::size_t played = 0;
        while (!queue.empty() && played < MostPaths) {
            const Path path = queue.front();
            queue.pop_front();
            ++played;
            const PathRun run = PlayPath(context, project.project, path, mustWait);
            windows += run.windowsProbed;
            calls += run.calls;
            if (run.failure)
                return FailedAt(context, project.name + ": " + *run.failure);
            if (!project.deep)
                break;
            for (const std::string& opener : run.openers)
                queue.push_back(Path{opener, {}, {}});
            for (const Found& dialog : run.found) {
                if (dialog.depth != path.buttons.size() || path.buttons.size() >= DeepestPath)
                    continue;
                for (const Int16 button : dialog.buttons) {
                    Path deeper = path;
                    deeper.buttons.push_back(button);
                    deeper.via.push_back(dialog.window);
                    if (seen.insert(PathWords(deeper)).second)
                        queue.push_back(std::move(deeper));
                }
            }
        }
        paths += played;
    }
    if (windows == 0)
        return Outcome::Pass("the module brought up no modal window on " + std::to_string(paths) + " paths");
    return Outcome::Pass(std::to_string(calls) + " events and palette messages while " +
                         std::to_string(windows) + " modal windows waited, on " + std::to_string(paths) +
                         " paths" + (mustWait ? ", each window still waiting after each" : ""));
}

} // namespace

void AddModalChecks(std::vector<CheckDefinition>& checks) {
    checks.push_back(CheckDefinition{
        .name = "events.while-modal",
        .proves =
            "Every subscribed project event and every palette message, sent while each modal window the "
            "module brings up waits (its alerts, its modal dialogs, a dialog opened from its palette, and "
            "those opened from them; from level 3 also on a project of more combinations than a list "
            "holds), leaves the host sound; for a known add-on the window still waits.",
        .level = 2,
        .run = WhileModalWaits});
}

} // namespace Validate
