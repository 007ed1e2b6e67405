// Alerts: "%s" filled in one pass, the user's button returned, a missing alert shown as missing.
#include "DGTestSupport.hpp"

#include <TestNames.hpp>

namespace DGTest {
namespace {

using DG::Driver::AlertView;
using DG::Driver::WindowRef;

class DGAlert : public ToolkitTest {};

// One alert to raise, with the four parameters passed to it and the three texts expected once they
// are filled in.
struct FillCase {
    const char* name;
    Int16 id;
    std::array<const char*, 4> parameters;
    std::string title;
    std::string mainText;
    std::string detailText;
};

// Each text counts its placeholders from the first parameter again: with a, b, c, d the title
// becomes "a: b" and the detail text "a-b", while the fifth placeholder of the main text finds no
// parameter and stays. Inserted text is not searched again: "%s%s" followed by "x" gives "%s%s",
// with no "x" in it.
std::vector<FillCase> FillCases() {
    return {
        {"a code",
         CodeAlertId,
         {"-5", "", "", ""},
         "Quillmere - Fehler",
         "Unerwarteter Fehler beim Speichern der Ebenenkombination.",
         "Fehler Code: -5"},
        {"no code",
         CodeAlertId,
         {"", "", "", ""},
         "Quillmere - Fehler",
         "Unerwarteter Fehler beim Speichern der Ebenenkombination.",
         "Fehler Code: "},
        {"a parameter holding %s stays as typed",
         CodeAlertId,
         {"%s%s", "x", "", ""},
         "Quillmere - Fehler",
         "Unerwarteter Fehler beim Speichern der Ebenenkombination.",
         "Fehler Code: %s%s"},
        {"the n-th %s of each text takes parameter n; a fifth stays",
         ManyParamsAlertId,
         {"a", "b", "c", "d"},
         "a: b",
         "a b c d %s",
         "a-b"},
        {"umlauts pass unchanged",
         CodeAlertId,
         {"Größe ä", "", "", ""},
         "Quillmere - Fehler",
         "Unerwarteter Fehler beim Speichern der Ebenenkombination.",
         "Fehler Code: Größe ä"},
        {"text without %s ignores the parameters",
         PlainAlertId,
         {"x", "y", "z", "w"},
         "Quillmere - Fehler",
         "Bitte eine Ebenenkombination auswählen!",
         ""},
    };
}

class DGAlertFill : public DGAlert, public testing::WithParamInterface<FillCase> {};

TEST_P(DGAlertFill, PlaceholdersAreFilledInOnePass) {
    const FillCase& c = GetParam();
    // Starts from an empty list, so that the count of one below speaks for this alert alone.
    listener.alerts.clear();
    AlertView seen;
    UserScript script;
    // This step runs while DG::Alert is waiting for an answer. The view has to be taken before
    // Acknowledge, which closes the alert and leaves nothing in front to read.
    script.Then([&] {
        seen = WindowRef::Front().Alert();
        WindowRef::Front().Acknowledge();
    });
    // The script must be in place before the alert is raised, because DG::Alert returns only after
    // the alert has been answered.
    Use(script);
    const auto& p = c.parameters;
    EXPECT_EQ(DG::Alert(module, c.id, p[0], p[1], p[2], p[3]), DG::AlertButton1);
    // The parameters are seen as the module passed them, before they were filled in.
    const AlertView expected{c.id,         c.title,        c.mainText,
                             c.detailText, {"OK", "", ""}, {p[0], p[1], p[2], p[3]}};
    // The same alert is seen by two routes, read from the open window by the script and handed to
    // the listener, and both must give the same texts, buttons and parameters.
    EXPECT_EQ(seen, expected);
    ASSERT_EQ(listener.alerts.size(), 1u);
    EXPECT_EQ(listener.alerts[0], expected);
}

INSTANTIATE_TEST_SUITE_P(, DGAlertFill, testing::ValuesIn(FillCases()),
                         TestNames::ByMember<&FillCase::name>());

TEST_F(DGAlert, ReturnsTheButtonPressed) {
    UserScript script;
    // The alert has two buttons, so the press of button 3 is refused and the alert stays open. The
    // next step then presses button 2, which is what the call returns.
    script.Then([] { WindowRef::Front().Acknowledge(3); }).Then([] { WindowRef::Front().Acknowledge(2); });
    Use(script);
    EXPECT_EQ(DG::Alert(module, TwoButtonAlertId, "", "", "", ""), DG::AlertButton2);
    ASSERT_EQ(script.refusals.size(), 1u);
    EXPECT_EQ(script.refusals[0], "cannot press button 3 of alert 31051 \"Frage\": it has no such button");
    // The refused press leaves no event behind; it shows up only among the script's refusals.
    EXPECT_EQ(listener.events, (std::vector<std::string>{"alert 31051", "acknowledged 31051 with 2"}));
}

TEST_F(DGAlert, AlertWithNoUserActionLeftClosesWithItsLastButton) {
    // No script is set here, so the alert finds no user action at all. It closes with button 2 of
    // its two, and the alert with a single button further down closes with button 1.
    EXPECT_EQ(DG::Alert(module, TwoButtonAlertId, "", "", "", ""), DG::AlertButton2);
    // Checked before the second alert is raised, so that the list holds the first one's failure
    // alone.
    EXPECT_EQ(listener.failures,
              (std::vector<std::string>{"alert 31051 \"Frage\" still open: no user action left"}));
    EXPECT_EQ(DG::Alert(module, PlainAlertId, "", "", "", ""), DG::AlertButton1);
}

TEST_F(DGAlert, MissingOrMalformedAlertShowsNothing) {
    int stepsAsked = 0;
    // Counts every request for a user action, so that an alert which did open and wait would show
    // in the count.
    DG::Driver::SetStepSource([&] { return ++stepsAsked > 0; });
    for (const Int16 id : {MissingId, MalformedAlertId}) {
        listener.events.clear();
        EXPECT_EQ(DG::Alert(module, id, "x", "", "", ""), DG::AlertButton1);
        EXPECT_EQ(listener.events, (std::vector<std::string>{"alert missing " + std::to_string(id)}));
    }
    // The id is one that loads from the real module, so the invalid handle alone keeps the alert
    // from showing. The result is the first button, as for a missing resource.
    EXPECT_EQ(DG::Alert(InvalidResModule, PlainAlertId, "", "", "", ""), DG::AlertButton1);
    EXPECT_EQ(stepsAsked, 0);
    // An alert that was never shown is not reported as one left open.
    EXPECT_TRUE(listener.failures.empty());
}

TEST_F(DGAlert, AlertIsInFrontOfTheDialogThatRaisedIt) {
    TestDialog dialog(module, DialogId);
    // Item 1 raises the alert inside the click handler, so the handler has not returned while the
    // following steps run. A click on another item asks the dialog to close.
    dialog.onClick = [&](Int16 item) {
        if (item == 1)
            DG::Alert(module, PlainAlertId, "", "", "", "");
        else
            dialog.PostCloseRequest(DG::ModalDialog::Cancel);
    };
    UserScript script;
    // Step 1 opens the alert through the dialog. Step 2 addresses the dialog by its id and is
    // refused, as the alert is in front of it; step 3 is refused because an alert cannot simply be
    // closed. Step 4 answers the alert, which brings the dialog to the front again, and step 5 can
    // then click item 2 to end it.
    script.Then([] { WindowRef::Front().Item(1).Click(); })
        .Then([] { WindowRef::ById(DialogId).Item(2).Click(); })
        .Then([] { WindowRef::Front().Close(); })
        .Then([] { WindowRef::Front().Acknowledge(); })
        .Then([] { WindowRef::Front().Item(2).Click(); });
    Use(script);
    EXPECT_EQ(dialog.Invoke(), DG::ModalDialog::Cancel);
    EXPECT_EQ(script.refusals,
              (std::vector<std::string>{
                  "cannot click in modal dialog 31001 \"Quillmere\": it is behind alert 31018 \"Quillmere - "
                  "Fehler\"",
                  "cannot close alert 31018 \"Quillmere - Fehler\": an alert closes by one of its buttons"}));
    // "clicked 2" appears once: the refused click never reached the dialog's observers, and only
    // the last step's did.
    EXPECT_EQ(dialog.log,
              (std::vector<std::string>{"opened", "clicked 1", "clicked 2", "close not accepted"}));
}

} // namespace
} // namespace DGTest
