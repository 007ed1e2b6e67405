// The two modal dialogs and the alerts, where a scenario cannot see enough: the alerts' exact texts as the
// transcript shows them, the toolkit calls a resize makes, and windows that could not be built.
#include "AddOnTestSupport.hpp"

#include <TestNames.hpp>
#include <gtest/gtest.h>

using namespace AddOnTest;
using Bench::Operation;

namespace {

// The code that injected failures answer with. It shows up again as "Fehler Code: -5" in the
// expected alert texts, so the two must change together.
constexpr GSErrCode Failure = -5;

// Collects what the alerts showed from transcript line `from` on. The transcript also has alert
// lines that record the acknowledgement; those contain " acknowledged " and are skipped, so an
// alert counts once here.
std::vector<std::string> AlertLines(const Bench::Host& host, std::size_t from = 0) {
    std::vector<std::string> shown;
    const std::vector<Bench::Line>& lines = host.GetTranscript().Lines();
    for (std::size_t i = from; i < lines.size(); ++i) {
        if (lines[i].kind == Bench::LineKind::Alert &&
            lines[i].text.find(" acknowledged ") == std::string::npos)
            shown.push_back(lines[i].text);
    }
    return shown;
}

// Opens the palette through its menu command and clicks "Neu..." in it. The window this brings up
// is modal, so a caller queues its User actions before calling; queued afterwards, they would come
// too late to answer it.
void OpenNameDialog(Bench::Host& host) {
    host.RunMenu(PaletteMenu);
    host.AsUser([] { Palette().ItemByText("Neu...").Click(); });
}

// Each alert the user can meet, brought up the way a user meets it.
struct AlertEncounter {
    // Also the row's test name, so it has to differ from row to row.
    const char* how;
    std::filesystem::path module;
    std::function<void(Bench::Host&, User&)> bringUp;
    // The complete transcript line: alert id, title, main text, detail and buttons.
    std::string line;
};

// The rows also pin which alert a failure code leads to. A store that answers APIERR_NOTRESERVED
// brings 31020, while -5 and APIERR_MISSINGSERVICE both bring 31021 with the code as a signed
// decimal number, -5 or -2130312313.
std::vector<AlertEncounter> AlertEncounters() {
    // Builds an encounter in which saving into the last-used combination fails with `code`.
    // Tracking comes first, because without a last-used combination the save would end in alert
    // 31013 and never reach the store. The fault is injected last, right before the command that
    // has to meet it.
    const auto storeFailingWith = [](GSErrCode code) {
        return [code](Bench::Host& host, User&) {
            // Looked up by name because the test moves only the project into the host and keeps
            // none of the Office's indices.
            const API_AttributeIndex draft =
                host.GetProject().FindCombination(GS::UniString("Entwurf"))->index;
            TrackAsLastUsed(host, draft);
            host.FailNext(Operation::ModifyAttribute, code);
            host.RunMenu(SaveMenu);
        };
    };
    // Builds an encounter with the dialog that names a new combination. `arrange` runs after the
    // name is typed and just before OK, so a fault it injects waits for the create itself. After
    // the alert the name dialog is still open, which is why "Abbrechen" has to follow. The
    // closures hold `name` and `arrange` by value, since they run long after this call has
    // returned.
    const auto createNamed = [](const char* name, const std::function<void(Bench::Host&)>& arrange) {
        return [name, arrange](Bench::Host& host, User& user) {
            user.Then([&host, name, arrange] {
                    Front().Item(4).TypeText(name);
                    arrange(host);
                })
                .Click("OK")
                .Click("Abbrechen");
            OpenNameDialog(host);
        };
    };
    const auto nothing = [](Bench::Host&) {};
    return {
        {"save into the last used before any was current", ModulePath(),
         [](Bench::Host& host, User&) { host.RunMenu(SaveMenu); },
         R"(31013 title "Quillmere - Fehler" main "Es ist nicht möglich in die zuletzt verwendete Ebenenkombination zu speichern." detail "Es war seit Öffnen des aktuellen Projektes noch keine Ebenenkombination außer 'Individuell' ausgewählt." buttons "OK")"},
        {"the dialog resource is missing", ModuleWithoutDialogs(),
         [](Bench::Host& host, User&) { host.RunMenu(DialogMenu); },
         R"(31014 title "Quillmere - Fehler" main "Ein unerwarteter Fehler ist im \"Quillmere\" Add-On aufgetreten." detail "" buttons "OK")"},
        {"no name typed", ModulePath(), createNamed("", nothing),
         R"(31015 title "Quillmere - Fehler" main "Kein Name eingegeben." detail "" buttons "OK")"},
        {"the name is in use", ModulePath(), createNamed("Entwurf", nothing),
         R"(31016 title "Quillmere - Fehler" main "Eine Ebenenkombination mit diesem Namen existiert bereits." detail "Bitte wählen Sie einen anderen Namen." buttons "OK")"},
        {"the create fails", ModulePath(),
         createNamed("Neu", [](Bench::Host& host) { host.FailNext(Operation::CreateAttribute, Failure); }),
         R"(31017 title "Quillmere - Fehler" main "Unerwarteter Fehler beim Erstellen einer neuen Ebenenkombination." detail "Fehler Code: -5" buttons "OK")"},
        {"nothing selected", ModulePath(),
         [](Bench::Host& host, User& user) {
             // "Speichern" is clicked with no row selected. The User acknowledges the alert by
             // itself, and the second click then closes the dialog, which has stayed open.
             user.Click("Speichern").Click("Abbrechen");
             host.RunMenu(DialogMenu);
         },
         R"(31018 title "Quillmere - Fehler" main "Bitte eine Ebenenkombination auswählen!" detail "" buttons "OK")"},
        {"not reserved", ModulePath(), storeFailingWith(APIERR_NOTRESERVED),
         R"(31020 title "Quillmere - Fehler" main "Die ausgewählte Ebenenkombination ist nicht in Ihrem Teamwork Arbeitsbereich!" detail "Bitte reservieren Sie zuerst die Ebenenkombination im Teamwork und versuchen Sie es erneut." buttons "OK")"},
        {"the store fails", ModulePath(), storeFailingWith(Failure),
         R"(31021 title "Quillmere - Fehler" main "Unerwarteter Fehler beim Speichern der Ebenenkombination." detail "Fehler Code: -5" buttons "OK")"},
        {"the store fails with a host code", ModulePath(), storeFailingWith(APIERR_MISSINGSERVICE),
         R"(31021 title "Quillmere - Fehler" main "Unerwarteter Fehler beim Speichern der Ebenenkombination." detail "Fehler Code: -2130312313" buttons "OK")"},
    };
}

class AddOnAlert : public testing::TestWithParam<AlertEncounter> {};

// The same course for each row: a fresh host with the Office project and the row's module, the
// encounter, then the transcript. The User exists before `bringUp`, so there is someone to answer
// the first window that waits.
TEST_P(AddOnAlert, ShowTheirTextsExactly) {
    const AlertEncounter& c = GetParam();
    Bench::Host host(MakeOffice().project);
    host.Load(c.module);
    // Taken after loading, so that only lines the encounter itself causes are compared.
    const std::size_t from = host.GetTranscript().Size();

    User user;
    c.bringUp(host, user);

    // Comparing the whole list also rules out a second alert after the expected one.
    EXPECT_EQ(AlertLines(host, from), std::vector<std::string>{c.line});
    // An action left over would mean that a window the row counts on never waited for the user.
    EXPECT_EQ(user.PendingActions(), 0u);
    EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("");
}

INSTANTIATE_TEST_SUITE_P(, AddOnAlert, testing::ValuesIn(AlertEncounters()),
                         TestNames::ByMember<&AlertEncounter::how>());

// A window that could not be built, half way or from the start, must leave nothing behind in the toolkit:
// no window, and no observer that a later event could reach.
struct UnbuiltDialog {
    const char* why;
    std::filesystem::path module;
    std::function<void(Bench::Host&)> arrange;
    // Ids of the alerts expected, oldest first; empty where the command ends without telling the
    // user.
    std::vector<Int16> alerts;
};

// The first row has the dialog's resource but fails the attribute enumeration, and the command
// ends without an alert. The second lacks the resource, and the user sees alert 31014.
std::vector<UnbuiltDialog> UnbuiltDialogs() {
    return {
        {"the catalogue fails",
         ModulePath(),
         [](Bench::Host& host) { host.FailNext(Operation::EnumerateAttributes, Failure); },
         {}},
        {"the resource is missing", ModuleWithoutDialogs(), [](Bench::Host&) {}, {31014}},
    };
}

class AddOnDialogNotBuilt : public testing::TestWithParam<UnbuiltDialog> {};

// The row's fault is armed after loading, so it is still waiting when the menu command runs. The
// User has nothing queued and is there only to acknowledge an alert; a dialog that did open would
// find no action to close it.
TEST_P(AddOnDialogNotBuilt, ThatCouldNotBeBuiltLeaveNothingInTheToolkit) {
    const UnbuiltDialog& c = GetParam();
    Bench::Host host(MakeOffice().project);
    host.Load(c.module);
    c.arrange(host);

    User user;
    host.RunMenu(DialogMenu);

    EXPECT_EQ(user.AlertIds(), c.alerts);
    // Covers every window the toolkit holds, not just the dialog; nothing in this test has opened
    // the palette.
    EXPECT_TRUE(DG::Driver::WindowRef::All().empty());
    EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("");
}

INSTANTIATE_TEST_SUITE_P(, AddOnDialogNotBuilt, testing::ValuesIn(UnbuiltDialogs()),
                         TestNames::ByMember<&UnbuiltDialog::why>());

// After a window that could not be built, the next command runs normally.
TEST(AddOnDialogs, OneThatCouldNotBeBuiltLeavesTheNextToOpen) {
    Bench::Host host(MakeOffice().project);
    host.Load(ModulePath());
    // Only the next enumeration fails. The first command uses the fault up, so the second one
    // reads the catalogue normally. No User is needed until then, because the first command
    // neither opens a window nor shows an alert.
    host.FailNext(Operation::EnumerateAttributes, Failure);
    host.RunMenu(DialogMenu);
    User user;
    // Three rows, one for each combination of the Office project: the failed attempt has left no
    // half-filled list behind.
    user.Then([] { EXPECT_EQ(Front().List().Rows().size(), 3u); }).Click("Abbrechen");
    host.RunMenu(DialogMenu);
    EXPECT_EQ(user.PendingActions(), 0u);
}

// Both windows keep their buttons' distance from the bottom edge and let the list grow; the dialog's
// buttons also follow the right edge. A resize by nothing touches nothing.
struct WindowResize {
    // "dialog" for the modal dialog; other values are taken for the palette.
    const char* window;
    Int16 dh;
    Int16 dv;
    // A rectangle reads left, top, width, height. In the dialog, item 1 goes from {90, 250, 70,
    // 20} to {130, 250, 70, 20} when the window grows by 40 across.
    std::vector<std::pair<Int16, DG::Driver::Rect>> rects; // item number, rectangle after
    // Equal to the width of the list, item 3 in the dialog and item 2 in the palette.
    Int16 columnWidth;
};

// The rows by 0, 0 give the rectangles the others start from. The dialog by 25, 35 moves button 1
// from 90, 250 to 115, 285 and grows the list from 160 x 230 to 185 x 265. The palette by 30, 40
// moves its buttons down only, from 220 to 260, keeping their left edges, while its list grows
// from 160 x 200 to 190 x 240.
std::vector<WindowResize> WindowResizes() {
    return {
        {"dialog", 40, 0, {{1, {130, 250, 70, 20}}, {2, {50, 250, 70, 20}}, {3, {0, 10, 200, 230}}}, 200},
        {"dialog", 0, 0, {{1, {90, 250, 70, 20}}, {2, {10, 250, 70, 20}}, {3, {0, 10, 160, 230}}}, 160},
        {"dialog", 25, 35, {{1, {115, 285, 70, 20}}, {2, {35, 285, 70, 20}}, {3, {0, 10, 185, 265}}}, 185},
        {"palette", 30, 40, {{1, {70, 260, 80, 20}}, {2, {0, 10, 190, 240}}, {3, {10, 260, 50, 20}}}, 190},
        {"palette", 0, 0, {{1, {70, 220, 80, 20}}, {2, {0, 10, 160, 200}}, {3, {10, 220, 50, 20}}}, 160},
    };
}

class AddOnDialogResize : public testing::TestWithParam<WindowResize> {};

TEST_P(AddOnDialogResize, FollowAResizeWithTheirItems) {
    const WindowResize& c = GetParam();
    Bench::Host host(MakeOffice().project);
    host.Load(ModulePath());
    const bool unchanged = c.dh == 0 && c.dv == 0;
    // One check for both kinds of window; it works on whichever window is in front when it runs.
    const auto resizeAndCheck = [&c, unchanged] {
        const DG::Driver::WindowRef window = Front();
        // Clears the counts first, so that calls made while the window was being built are not
        // taken for the resize's.
        for (const DG::Driver::ItemRef& item : window.Items())
            item.ResetCallCounts();
        window.Resize(c.dh, c.dv);
        for (const auto& [number, rect] : c.rects) {
            EXPECT_EQ(window.Item(number).Rect(), rect) << "item " << number;
        }
        const DG::Driver::ItemRef list = window.List();
        EXPECT_EQ(list.HeaderSize(), c.columnWidth);
        EXPECT_EQ(list.TabFieldProperties(), (DG::Driver::TabField{0, c.columnWidth, 0, 0, false, true}));
        // Each item must have been moved or resized at least once, or, in the rows by 0, 0, not at
        // all: the comparison with `unchanged` demands both directions.
        for (const DG::Driver::ItemRef& item : window.Items()) {
            EXPECT_EQ(item.CallCount("Move") + item.CallCount("Resize") == 0, unchanged) << item.Number();
        }
        EXPECT_EQ(list.CallCount("SetHeaderItemSize") + list.CallCount("SetTabFieldProperties") == 0,
                  unchanged);
    };
    // The dialog is modal, so RunMenu does not return until it closes, and the check has to run as
    // a queued action in between. The palette is modeless: its command returns, and the check runs
    // afterwards through AsUser.
    if (std::string(c.window) == "dialog") {
        User user;
        user.Then(resizeAndCheck).Click("Abbrechen");
        host.RunMenu(DialogMenu);
        EXPECT_EQ(user.PendingActions(), 0u);
    } else {
        host.RunMenu(PaletteMenu);
        host.AsUser(resizeAndCheck);
    }
    EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("");
}

INSTANTIATE_TEST_SUITE_P(, AddOnDialogResize, testing::ValuesIn(WindowResizes()),
                         [](const testing::TestParamInfo<WindowResize>& info) {
                             // Window and distances together tell the rows apart, as in "dialog by
                             // 25, 35".
                             const WindowResize& c = info.param;
                             return TestNames::Of(std::string(c.window) + " by " + std::to_string(c.dh) +
                                                  ", " + std::to_string(c.dv));
                         });

// The column fills the list from the moment the window opens.
TEST(AddOnDialogs, FitTheColumnToTheListWhenTheyOpen) {
    Bench::Host host(MakeOffice().project);
    host.Load(ModulePath());
    User user;
    user.Then([] {
            const DG::Driver::ItemRef list = Front().List();
            EXPECT_EQ(list.TabFieldCount(), 1);
            EXPECT_EQ(list.HeaderText(), "Ebenenkombination");
            EXPECT_EQ(list.HeaderSize(), 160);
            EXPECT_EQ(list.TabFieldProperties(), (DG::Driver::TabField{0, 160, 0, 0, false, true}));
        })
        .Click("Abbrechen");
    host.RunMenu(DialogMenu);
    host.RunMenu(PaletteMenu);
    const DG::Driver::ItemRef list = Palette().List();
    EXPECT_EQ(list.HeaderText(), "Ebenenkombination");
    EXPECT_EQ(list.TabFieldProperties(), (DG::Driver::TabField{0, 160, 0, 0, false, true}));
    EXPECT_EQ(user.PendingActions(), 0u);
}

// A double click in the modal dialog only selects.
TEST(AddOnDialogs, ADoubleClickInTheDialogOnlySelects) {
    Bench::Host host(MakeOffice().project);
    host.Load(ModulePath());
    // A copy of the project, so the comparison at the end is with the state before the dialog
    // opened.
    const Bench::Project before = host.GetProject();
    const std::size_t from = host.GetTranscript().Size();

    User user;
    // The click and the check are separate actions on purpose. The second runs when a window waits
    // again, after the module has handled the double click; had that closed the dialog, the dialog
    // would no longer be in front.
    user.Then([] { Front().List().DoubleClick(2); })
        .Then([] {
            EXPECT_EQ(Front().Id(), LayerManagerId);
            EXPECT_EQ(Front().List().Selected(), 2);
        })
        .Click("Abbrechen");
    host.RunMenu(DialogMenu);

    EXPECT_EQ(user.PendingActions(), 0u);
    // The double click neither stores into a combination nor makes one current.
    EXPECT_EQ(CountCalls(host, Operation::ModifyAttribute, from), 0u);
    EXPECT_EQ(CountCalls(host, Operation::SetCurrentLayerCombination, from), 0u);
    EXPECT_EQ(host.GetProject().CurrentCombination(), before.CurrentCombination());
}

} // namespace
