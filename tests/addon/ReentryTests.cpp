// The host runs its event loop while a modal window of the add-on waits, so project events and palette
// messages arrive in the middle of the add-on's own work. For every alert and modal window the add-on can
// show, each event it subscribes to and each palette message is sent while that window waits: the host must
// survive, the add-on must answer as it would at any other moment, and the window must still wait.
#include "AddOnTestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

using namespace AddOnTest;
using Bench::Operation;

namespace {

// This is also the largest Int16, so a one-based row found in a list cut to this length still fits
// the cast in CurrentRow.
constexpr std::size_t ListableRows = 32767;

// Enough combinations that the list cannot hold them all: the palette's first refresh tells the user with
// alert 31022.
void AddCombinationsBeyondTheList(Bench::Project& project) {
    const std::vector<Bench::LayerState> states = project.CurrentLayerStates();
    // The count includes the combinations the project already has, and the loop stops at 32768,
    // one more than the list holds. With 3 present at the start it adds 32765. Only the growing
    // project ends the loop, so AddCombination has to add an entry on each pass.
    for (int number = 1; project.Combinations().size() <= ListableRows; ++number) {
        char name[32];
        // Five padded digits cover the highest number reached and make the names sort in the order
        // they were created.
        std::snprintf(name, sizeof name, "Kombination %05d", number);
        project.AddCombination(GS::UniString(name), states);
    }
}

// How a modal window of the add-on is brought up: the project it needs, the module, and the user's steps.
struct ModalCase {
    // Becomes the first half of the test's name, so it must be unique in modalCases and made of
    // letters and digits.
    const char* name;
    Int16 waitingId;     // the alert's or the dialog's resource id
    bool waitingIsAlert; // an alert, else a modal dialog
    // False when the module cannot show its palette; the stimuli then skip the checks that would
    // look into it.
    bool paletteBuildable = true;
    // A function rather than a path, so the module's location is asked for only when the test
    // runs, not when the table is set up.
    std::filesystem::path (*module)() = &ModulePath;
    // Runs before the module is loaded, so the add-on meets the project already in this state.
    void (*arrange)(Bench::Host& host) = [](Bench::Host&) {};
    // Runs the command that opens the window; the user's steps before it are queued in `steps`.
    void (*open)(Bench::Host& host, std::vector<std::function<void()>>& steps) = nullptr;
};

void OpenPalette(Bench::Host& host) {
    host.SendEvent(RefreshEvent);
    host.RunMenu(PaletteMenu);
}

// A click can open a modal window that takes its user steps while the click is still running, so
// callers queue those steps first.
void ClickInPalette(Bench::Host& host, const char* label) {
    host.AsUser([label] { Palette().ItemByText(label).Click(); });
}

// The steps look up the front window when they run, not when they are queued. They keep only the
// pointer to the name, so the text must outlive the call; the callers pass literals.
void NameAndConfirm(std::vector<std::function<void()>>& steps, const char* name) {
    steps.emplace_back([name] { Front().Item(4).TypeText(name); });
    steps.emplace_back([] { Front().ItemByText("OK").Click(); });
}

// One entry for each way to reach a window, so an alert id may recur: 31021 comes up both from the
// palette's button and from the save command. The initializers must follow the order of
// ModalCase's fields.
const ModalCase modalCases[] = {
    {.name = "NoLastUsed",
     .waitingId = 31013,
     .waitingIsAlert = true,
     .open = [](Bench::Host& host, auto&) { host.RunMenu(SaveMenu); }},
    {.name = "DialogResourceMissing",
     .waitingId = 31014,
     .waitingIsAlert = true,
     .module = &ModuleWithoutDialogs,
     .open = [](Bench::Host& host, auto&) { host.RunMenu(DialogMenu); }},
    {.name = "PaletteResourceMissing",
     .waitingId = 31014,
     .waitingIsAlert = true,
     .paletteBuildable = false,
     .module = &ModuleWithoutPalette,
     .open = [](Bench::Host& host, auto&) { host.RunMenu(PaletteMenu); }},
    {.name = "NoNameEntered",
     .waitingId = 31015,
     .waitingIsAlert = true,
     .open =
         [](Bench::Host& host, auto& steps) {
             OpenPalette(host);
             NameAndConfirm(steps, "");
             ClickInPalette(host, "Neu...");
         }},
    {.name = "NameInUse",
     .waitingId = 31016,
     .waitingIsAlert = true,
     .open =
         [](Bench::Host& host, auto& steps) {
             OpenPalette(host);
             NameAndConfirm(steps, "Entwurf");
             ClickInPalette(host, "Neu...");
         }},
    {.name = "CreateFailed",
     .waitingId = 31017,
     .waitingIsAlert = true,
     .open =
         [](Bench::Host& host, auto& steps) {
             OpenPalette(host);
             // Armed after the palette is open, so that the failure is kept for the creation that
             // the confirmed name leads to.
             host.FailNext(Operation::CreateAttribute, -5);
             NameAndConfirm(steps, "Bauantrag");
             ClickInPalette(host, "Neu...");
         }},
    {.name = "NothingSelectedInDialog",
     .waitingId = 31018,
     .waitingIsAlert = true,
     .open =
         [](Bench::Host& host, auto& steps) {
             // Saves without picking a row first, which is what brings up the alert.
             steps.emplace_back([] { Front().ItemByText("Speichern").Click(); });
             host.RunMenu(DialogMenu);
         }},
    {.name = "NothingSelectedInPalette",
     .waitingId = 31018,
     .waitingIsAlert = true,
     .arrange = [](Bench::Host& host) { host.GetProject().MakeCurrent(0); },
     .open =
         [](Bench::Host& host, auto&) {
             // With combination 0 made current by `arrange`, the palette opens without a selected
             // row for the save to use.
             OpenPalette(host);
             ClickInPalette(host, "Speichern");
         }},
    {.name = "NotReserved",
     .waitingId = 31020,
     .waitingIsAlert = true,
     .arrange = [](Bench::Host& host) { host.GetProject().SetShared(true); },
     .open =
         [](Bench::Host& host, auto&) {
             OpenPalette(host);
             ClickInPalette(host, "Speichern");
         }},
    {.name = "StoreFailed",
     .waitingId = 31021,
     .waitingIsAlert = true,
     .open =
         [](Bench::Host& host, auto&) {
             OpenPalette(host);
             host.FailNext(Operation::ModifyAttribute, -5);
             ClickInPalette(host, "Speichern");
         }},
    {.name = "SaveToLastUsedFailed",
     .waitingId = 31021,
     .waitingIsAlert = true,
     .open =
         [](Bench::Host& host, auto&) {
             // The event gives the add-on a last used combination. Without it the same command
             // ends in alert 31013, as in the NoLastUsed case, and never reaches the failing
             // store.
             host.SendEvent(TrackEvent);
             host.FailNext(Operation::ModifyAttribute, -5);
             host.RunMenu(SaveMenu);
         }},
    {.name = "NotAllListedWhileThePaletteIsBuilt",
     .waitingId = 31022,
     .waitingIsAlert = true,
     .arrange = [](Bench::Host& host) { AddCombinationsBeyondTheList(host.GetProject()); },
     .open = [](Bench::Host& host, auto&) { host.SendEvent(RefreshEvent); }},
    {.name = "NotAllListedInTheDialog",
     .waitingId = 31022,
     .waitingIsAlert = true,
     .arrange = [](Bench::Host& host) { AddCombinationsBeyondTheList(host.GetProject()); },
     .open = [](Bench::Host& host, auto&) { host.RunMenu(DialogMenu); }},
    {.name = "LayerManagerDialog",
     .waitingId = LayerManagerId,
     .waitingIsAlert = false,
     .open = [](Bench::Host& host, auto&) { host.RunMenu(DialogMenu); }},
    {.name = "NameDialog",
     .waitingId = NewCombinationId,
     .waitingIsAlert = false,
     .open =
         [](Bench::Host& host, auto&) {
             // No steps are queued, so the name dialog is itself the waiting window and is
             // cancelled after the stimulus.
             OpenPalette(host);
             ClickInPalette(host, "Neu...");
         }},
};

// What the palette shows after a refresh: the project's combinations sorted by name, as far as the list
// holds them.
std::vector<std::string> CatalogueRows(const Bench::Project& project) {
    std::vector<GS::UniString> names;
    for (const Bench::LayerCombination& combination : project.Combinations())
        names.push_back(combination.name);
    // Sorts the GS::UniString values before converting them, because UTF-8 bytes could compare in
    // a different order.
    std::sort(names.begin(), names.end());
    // Cuts after sorting, so the names last in order are the ones dropped: of 32768 names, the
    // final one goes. The minimum keeps a short list from being padded with empty names.
    names.resize(std::min(names.size(), ListableRows));
    std::vector<std::string> rows;
    rows.reserve(names.size());
    for (const GS::UniString& name : names)
        rows.push_back(name.ToUtf8());
    return rows;
}

// The row of the project's current combination, 0 when it is not listed.
Int16 CurrentRow(const Bench::Project& project, const std::vector<std::string>& rows) {
    const Bench::LayerCombination* current = project.FindCombination(project.CurrentCombination());
    if (current == nullptr)
        return 0;
    const auto found = std::find(rows.begin(), rows.end(), current->name.ToUtf8());
    // Rows count from one: a name found at index 1 gives row 2. A current combination that was cut
    // off the end of the list gives 0 as well.
    return found == rows.end() ? Int16{0} : static_cast<Int16>(found - rows.begin() + 1);
}

GSFlags PaletteMenuFlags(const Bench::Host& host) {
    return host.FindMenu(PaletteMenu)->itemFlags;
}

// A project event or a palette message, and what the add-on does on it whatever else is going on.
struct Stimulus {
    const char* name;
    void (*sendAndCheck)(Bench::Host& host, bool paletteBuildable);
};

// The selection is compared only while a combination is current; otherwise just the rows are
// checked.
void ExpectRefreshedAndTracked(Bench::Host& host, bool paletteBuildable) {
    if (!paletteBuildable)
        return;
    const std::vector<std::string> rows = CatalogueRows(host.GetProject());
    EXPECT_EQ(Palette().List().Rows(), rows);
    if (host.GetProject().CurrentCombination() > 0) {
        EXPECT_EQ(Palette().List().Selected(), CurrentRow(host.GetProject(), rows));
    }
}

// The event is a template argument so that each instance is a plain function whose address fits
// Stimulus::sendAndCheck.
template <API_NotifyEventID Event>
void RefreshingEvent(Bench::Host& host, bool paletteBuildable) {
    host.SendEvent(Event);
    ExpectRefreshedAndTracked(host, paletteBuildable);
}

// The list must be empty even though the bench's project still holds its combinations.
template <API_NotifyEventID Event>
void ForgettingEvent(Bench::Host& host, bool paletteBuildable) {
    host.SendEvent(Event);
    if (paletteBuildable) {
        EXPECT_TRUE(Palette().List().Rows().empty());
    }
}

// Looks for the current combination in the rows the palette shows at that moment, not in the
// project's catalogue, because these events are expected to move the selection and not to refill
// the list.
template <API_NotifyEventID Event>
void TrackingEvent(Bench::Host& host, bool paletteBuildable) {
    host.SendEvent(Event);
    if (paletteBuildable && host.GetProject().CurrentCombination() > 0) {
        EXPECT_EQ(Palette().List().Selected(), CurrentRow(host.GetProject(), Palette().List().Rows()));
    }
}

// The first eight entries send project events through the templates above; the other seven send
// palette messages and carry their own checks.
const Stimulus stimuli[] = {
    {"NewProject", &RefreshingEvent<0x00000001>},
    {"OpenProject", &RefreshingEvent<0x00000002>},
    {"SaveProject", &RefreshingEvent<0x00000004>},
    {"SharedProjectChange", &RefreshingEvent<0x00000080>},
    {"Quit", &ForgettingEvent<0x00000020>},
    {"CloseProject", &ForgettingEvent<0x00000040>},
    {"AttributeChanged", &TrackingEvent<0x00040000>},
    {"CombinationChanged", &TrackingEvent<0x00080000>},
    {"Dismiss",
     [](Bench::Host& host, bool paletteBuildable) {
         host.SendPaletteMessage(1);
         // Checked even when the palette cannot be built, since the menu item exists either way.
         EXPECT_EQ(PaletteMenuFlags(host), 0u);
         if (paletteBuildable) {
             EXPECT_FALSE(Palette().IsVisible());
         }
     }},
    {"Suspend",
     [](Bench::Host& host, bool paletteBuildable) {
         host.SendPaletteMessage(2);
         if (paletteBuildable) {
             EXPECT_FALSE(Palette().IsVisible());
         }
     }},
    {"SuspendThenResume",
     [](Bench::Host& host, bool paletteBuildable) {
         // Taken before the messages, because resuming must restore the earlier state: a palette
         // that was hidden stays hidden. Some cases reach their window without opening the
         // palette, hence the test for existence first.
         const bool wasVisible = paletteBuildable && Palette().Exists() && Palette().IsVisible();
         host.SendPaletteMessage(2);
         host.SendPaletteMessage(3);
         if (paletteBuildable) {
             EXPECT_EQ(Palette().IsVisible(), wasVisible);
         }
     }},
    {"Busy",
     [](Bench::Host& host, bool paletteBuildable) {
         host.SendPaletteMessage(4);
         if (paletteBuildable) {
             EXPECT_FALSE(Palette().ItemByText("Speichern").IsEnabled());
         }
     }},
    {"BusyThenIdle",
     [](Bench::Host& host, bool paletteBuildable) {
         host.SendPaletteMessage(4);
         host.SendPaletteMessage(5);
         if (paletteBuildable) {
             EXPECT_TRUE(Palette().ItemByText("Speichern").IsEnabled());
         }
     }},
    {"Present",
     [](Bench::Host& host, bool paletteBuildable) {
         host.SendPaletteMessage(6);
         if (paletteBuildable) {
             EXPECT_EQ(PaletteMenuFlags(host), API_MenuItemChecked);
             EXPECT_TRUE(Palette().IsVisible());
             EXPECT_EQ(Palette().ShowArgument(), Int16{-32768});
         }
     }},
    {"QueryVisibility",
     [](Bench::Host& host, bool paletteBuildable) {
         // The right answer depends on the case, so it is compared with what the bench sees: 1 for
         // a visible palette, 0 for a hidden one or one that cannot be built.
         const Bench::PaletteMessageResult answer = host.SendPaletteMessage(7);
         const bool visible = paletteBuildable && Palette().IsVisible();
         EXPECT_EQ(answer.resultByte, visible ? 1 : 0);
     }},
};

// GoogleTest finds this overload by argument type and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const ModalCase& modal, std::ostream* out) {
    *out << modal.name;
}

void PrintTo(const Stimulus& stimulus, std::ostream* out) {
    *out << stimulus.name;
}

bool IsWaiting(const DG::Driver::WindowRef& window, const ModalCase& modal) {
    if (!window.Exists())
        return false;
    if (modal.waitingIsAlert)
        return window.Kind() == DG::Driver::WindowKind::Alert && window.Alert().id == modal.waitingId;
    return window.Kind() == DG::Driver::WindowKind::Modal && window.Id() == modal.waitingId;
}

// Searches all windows, not just the front one, because the stimulus may have put another window
// on top.
bool AnyWaiting(const ModalCase& modal) {
    const std::vector<DG::Driver::WindowRef> windows = DG::Driver::WindowRef::All();
    return std::any_of(windows.begin(), windows.end(),
                       [&modal](const DG::Driver::WindowRef& window) { return IsWaiting(window, modal); });
}

// The user of these tests: takes the steps that bring the window up; once it waits, lets the host send the
// stimulus; then closes whatever waits: alerts acknowledged, dialogs cancelled.
class StimulatingUser {
public:
    // The step source is installed by the last initializer, when the other members are ready. It
    // captures `this`, which is why the class cannot be copied.
    StimulatingUser(Bench::Host& host, const ModalCase& modal, const Stimulus& stimulus)
        : host(host), modal(modal), stimulus(stimulus),
          previous(DG::Driver::SetStepSource([this] { return NextStep(); })) {}
    // Puts back the former source, so the driver does not call into a destroyed object.
    ~StimulatingUser() { DG::Driver::SetStepSource(std::move(previous)); }
    StimulatingUser(const StimulatingUser&) = delete;
    StimulatingUser& operator=(const StimulatingUser&) = delete;

    std::vector<std::function<void()>> steps;
    bool stimulated = false;

private:
    // Takes at most one action per call and returns whether it took one. For NoNameEntered the
    // calls type the empty name, click OK, send the stimulus while alert 31015 waits, acknowledge
    // the alert, and cancel the dialog if it is still open.
    bool NextStep() {
        const DG::Driver::WindowRef front = DG::Driver::WindowRef::Front();
        if (!stimulated && IsWaiting(front, modal)) {
            // Set before sending, because handling the stimulus may ask for further steps with the
            // same window in front, and the stimulus would then be sent again from within itself.
            stimulated = true;
            stimulus.sendAndCheck(host, modal.paletteBuildable);
            EXPECT_TRUE(AnyWaiting(modal)) << "the window no longer waits after the " << stimulus.name;
            EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("");
            return true;
        }
        // Alerts come before queued steps, so a step meant for a dialog is not spent on an alert
        // lying over it.
        if (front.Exists() && front.Kind() == DG::Driver::WindowKind::Alert) {
            front.Acknowledge();
            return true;
        }
        if (!steps.empty()) {
            // Taken out of the queue before it runs: a step can open a window that calls NextStep
            // again, which would otherwise repeat this step or erase it while it is running.
            const std::function<void()> step = std::move(steps.front());
            steps.erase(steps.begin());
            step();
            return true;
        }
        // Reached only once the queue is empty, so a dialog is not cancelled while steps for it
        // remain.
        if (front.Exists() && front.Kind() == DG::Driver::WindowKind::Modal) {
            front.ItemByText("Abbrechen").Click();
            return true;
        }
        return false;
    }

    Bench::Host& host;
    const ModalCase& modal;
    const Stimulus& stimulus;
    DG::Driver::StepSource previous;
};

class AddOnReentry : public testing::TestWithParam<std::tuple<ModalCase, Stimulus>> {};

// `arrange` must precede Load, and `user` must exist before `open`, which may return only after
// the windows it brought up have been closed by the user's steps.
TEST_P(AddOnReentry, HostSurvivesAndTheAddOnAnswersWhileAWindowWaits) {
    const auto& [modal, stimulus] = GetParam();
    Office office = MakeOffice();
    office.project.MakeCurrent(office.draft);
    Bench::Host host(office.project);
    modal.arrange(host);
    host.Load(modal.module());
    StimulatingUser user(host, modal, stimulus);

    modal.open(host, user.steps);

    // Without this check a case whose window never came up would pass without having tested
    // anything.
    EXPECT_TRUE(user.stimulated) << "window " << modal.waitingId << " never waited";
    EXPECT_FALSE(AnyWaiting(modal));
    const std::vector<DG::Driver::WindowRef> windows = DG::Driver::WindowRef::All();
    EXPECT_TRUE(std::none_of(windows.begin(), windows.end(), [](const DG::Driver::WindowRef& window) {
        return window.Kind() != DG::Driver::WindowKind::Palette;
    })) << "a modal window was left open";
    EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("");
    // The add-on still answers: the palette toggles as ever.
    host.RunMenu(PaletteMenu);
    // The second run covers the opposite direction of the toggle. `user` is still alive and its
    // stimulus is spent, so an alert raised by either run is simply acknowledged.
    host.RunMenu(PaletteMenu);
    EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("");
}

// Pairs 15 windows with 15 stimuli, giving 225 tests with names such as NoLastUsed_NewProject.
INSTANTIATE_TEST_SUITE_P(EveryWindowAndStimulus, AddOnReentry,
                         testing::Combine(testing::ValuesIn(modalCases), testing::ValuesIn(stimuli)),
                         [](const testing::TestParamInfo<AddOnReentry::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

} // namespace
