// The driver: what it refuses to do for the user, how it finds windows and items, and its text view.
#include "DGTestSupport.hpp"

#include <TestNames.hpp>
#include <memory>

namespace DGTest {
namespace {

using DG::Driver::ItemRef;
using DG::Driver::Refused;
using DG::Driver::WindowRef;

class DGDriver : public ToolkitTest {};

// A shown palette with three rows, and whatever a case adds.
struct World {
    // The list object is a short-lived handle for filling the rows. The palette has to be shown
    // before Front is asked, so that paletteRef names it.
    explicit World(GSResModule module) : module(module), palette(std::make_unique<TestPalette>(module)) {
        DG::SingleSelListBox list(*palette, 2);
        FillRows(list, {"Erdgeschoss", "Obergeschoss", "Keller"});
        palette->Show();
        paletteRef = WindowRef::Front();
    }
    GSResModule module;
    std::unique_ptr<TestPalette> palette;
    // Does not keep the palette alive. After palette is reset, the reference can still be used,
    // and actions through it are refused with "is no longer there".
    WindowRef paletteRef;
    // Filled by one case alone, whose dialog is constructed but not invoked. It is kept here so
    // that it still exists when the action runs after arrange has returned.
    std::unique_ptr<TestDialog> idleDialog;
};

// One forbidden action and the exact text of its refusal. arrange runs first, before a dialog
// opens; action then runs directly, or as a step of the dialog named by runningDialog.
struct RefusalCase {
    const char* name;
    std::function<void(World&)> arrange;
    Int16 runningDialog; // 0: none; else the action runs while this modal dialog is open
    std::function<void(World&)> action;
    std::string message;
};

// The messages are compared as a whole, so a change to the driver's wording, an item number or a
// template's title shows up here. The cases share no state, since the test builds a new World for
// each.
std::vector<RefusalCase> RefusalCases() {
    const std::string palette = "palette 31000 \"Quillmere\"";
    const auto nothing = [](World&) {};
    // The numbers follow from the 160 x 250 palette with three rows. Rows 0, 4 and 5 lie just
    // outside or beyond 1 to 3. Shrinking by 161 would leave a width of -1. Growing by 32767 and 1
    // gives 32927 x 251; with a limit of 4000 the width may grow by 4000 - 160 = 3840, while the
    // height change of 1 fits, hence "3840 1 at most".
    return {
        {"a disabled button", [](World& w) { DG::Button(*w.palette, 1).Disable(); }, 0,
         [](World& w) { w.paletteRef.Item(1).Click(); },
         "cannot click item 1 (button \"Speichern\") of " + palette + ": it is disabled"},
        {"a disabled list", [](World& w) { w.palette->DisableItems(); }, 0,
         [](World& w) { w.paletteRef.List().DoubleClick(1); },
         "cannot double-click in item 2 (list) of " + palette + ": it is disabled"},
        {"a hidden palette", [](World& w) { w.palette->Hide(); }, 0,
         [](World& w) { w.paletteRef.Item(1).Click(); }, "cannot click in " + palette + ": it is hidden"},
        {"a palette without event processing", [](World& w) { w.palette->EndEventProcessing(); }, 0,
         [](World& w) { w.paletteRef.Item(1).Click(); },
         "cannot click in " + palette + ": it does not process events"},
        {"a palette behind a modal dialog", nothing, DialogId, [](World& w) { w.paletteRef.Item(1).Click(); },
         "cannot click in " + palette + ": it is behind modal dialog 31001 \"Quillmere\""},
        {"closing a palette behind a modal dialog", nothing, DialogId, [](World& w) { w.paletteRef.Close(); },
         "cannot close in " + palette + ": it is behind modal dialog 31001 \"Quillmere\""},
        {"a row after the last", nothing, 0, [](World& w) { w.paletteRef.List().Select(4); },
         "cannot select row 4 of item 2 (list) of " + palette + ": it has 3 rows"},
        {"row 0", nothing, 0, [](World& w) { w.paletteRef.List().DoubleClick(0); },
         "cannot double-click row 0 of item 2 (list) of " + palette + ": it has 3 rows"},
        {"scrolling past the end", nothing, 0, [](World& w) { w.paletteRef.List().ScrollTo(5); },
         "cannot scroll to row 5 of item 2 (list) of " + palette + ": it has 3 rows"},
        {"no such item", nothing, 0, [](World& w) { w.paletteRef.Item(9).Click(); },
         palette + " has no item 9"},
        {"clicking a list", nothing, 0, [](World& w) { w.paletteRef.Item(2).Click(); },
         "cannot click item 2 (list) of " + palette + ": it is not a button"},
        {"selecting in a button", nothing, 0, [](World& w) { w.paletteRef.Item(1).Select(1); },
         "cannot select in item 1 (button \"Speichern\") of " + palette + ": it is not a list"},
        {"typing into a button", nothing, 0, [](World& w) { w.paletteRef.Item(3).TypeText("x"); },
         "cannot type into item 3 (button \"Neu...\") of " + palette + ": it is not an edit"},
        {"acknowledging a palette", nothing, 0, [](World& w) { w.paletteRef.Acknowledge(); },
         "cannot acknowledge " + palette + ": it is not an alert"},
        {"no window open", [](World& w) { w.palette->Hide(); }, 0,
         [](World&) { WindowRef::Front().Item(1).Click(); }, "no window open"},
        {"a window that is gone", [](World& w) { w.palette.reset(); }, 0,
         [](World& w) { w.paletteRef.Item(1).Click(); }, palette + " is no longer there"},
        {"a modal dialog that is not running",
         [](World& w) { w.idleDialog = std::make_unique<TestDialog>(w.module, DialogId); }, 0,
         [](World&) { WindowRef::ById(DialogId).Item(1).Click(); },
         "cannot click in modal dialog 31001 \"Quillmere\": it is not open"},
        {"resizing a dialog of fixed size", nothing, NameDialogId,
         [](World&) { WindowRef::Front().Resize(10, 0); },
         "cannot resize modal dialog 31002 \"Neue Ebenenkombination\": its width is fixed"},
        {"shrinking below nothing", nothing, 0, [](World& w) { w.paletteRef.Resize(-161, 0); },
         "cannot resize " + palette + ": it would be smaller than nothing"},
        {"growing beyond what the toolkit lays out", nothing, 0,
         [](World& w) { w.paletteRef.Resize(32767, 1); },
         "cannot resize " + palette +
             ": it would be 32927 x 251, and the toolkit lays out no window larger than 4000 x 4000 (resize "
             "3840 "
             "1 at most)"},
        {"selecting in a hidden palette", [](World& w) { w.palette->Hide(); }, 0,
         [](World& w) { w.paletteRef.List().Select(1); }, "cannot select in " + palette + ": it is hidden"},
        {"a label that is not there", nothing, 0, [](World& w) { w.paletteRef.ItemByText("OK").Click(); },
         palette + " has no item showing \"OK\""},
        {"a list where there is none", nothing, NameDialogId,
         [](World&) { WindowRef::Front().List().Select(1); },
         "modal dialog 31002 \"Neue Ebenenkombination\" has no list"},
        {"an id no window has", nothing, 0, [](World&) { WindowRef::ById(4711).Close(); },
         "no window with id 4711"},
    };
}

class DGDriverRefusal : public DGDriver, public testing::WithParamInterface<RefusalCase> {};

// Runs one case and checks two things: the refusal has the expected text, and the palette got no
// notification from the attempt.
TEST_P(DGDriverRefusal, RefusesWhatAUserCannotDo) {
    const RefusalCase& c = GetParam();
    World world(module);
    c.arrange(world);
    // Stays in place if the action goes through, so the comparison fails with a readable text.
    std::string refusal = "(nothing refused)";
    // Catches Refused itself, because inside a script UserScript::Next would otherwise catch it
    // and put the text in the script's refusals.
    const auto act = [&] {
        try {
            c.action(world);
        } catch (const Refused& r) {
            refusal = r.what();
        }
    };
    if (c.runningDialog == 0) {
        act();
    } else {
        UserScript script;
        // The second step ends the modal loop after the action was tried. Item 2 is "Abbrechen" in
        // both dialogs used by the cases, so the click posts Cancel.
        script.Then(act).Then([] { WindowRef::Front().Item(2).Click(); });
        Use(script);
        TestDialog dialog(module, c.runningDialog);
        dialog.Invoke();
        // The script ends with this block, so the step source that refers to it is removed first.
        DG::Driver::SetStepSource(nullptr);
    }
    EXPECT_EQ(refusal, c.message);
    // The case that destroys the palette leaves no log to look at.
    if (world.palette) {
        // "opened" comes from the Show in World. A click, double click, resize or close request
        // that got through would have added a line.
        EXPECT_EQ(world.palette->log, std::vector<std::string>{"opened"})
            << "a refused action reached the palette";
    }
}

INSTANTIATE_TEST_SUITE_P(, DGDriverRefusal, testing::ValuesIn(RefusalCases()),
                         TestNames::ByMember<&RefusalCase::name>());

// Compares the driver's text view for the three kinds of window: a palette, a running modal dialog
// and an alert. The last two have to be described from a script step, while they are open.
TEST_F(DGDriver, DescribeShowsItemsRowsAndSelection) {
    World world(module);
    DG::SingleSelListBox list(*world.palette, 2);
    // Removes the three rows that World put in, so the view starts from known content.
    list.DeleteItem(0);
    FillRows(list, {"Erdgeschoss", "Obergeschoss"});
    list.SetHeaderItemText(1, "Ebenenkombination");
    list.SetHeaderItemSize(1, 160);
    list.SelectItem(2);
    EXPECT_EQ(world.paletteRef.Describe(),
              "palette 31000 \"Quillmere\" 160x250 visible\n"
              "  1 button  (70,220 80x20) \"Speichern\" enabled\n"
              "  2 list    (0,10 160x200) header \"Ebenenkombination\" [160] enabled\n"
              "      1   Erdgeschoss\n"
              "    > 2   Obergeschoss\n"
              "  3 button  (10,220 50x20) \"Neu...\" enabled\n");

    world.palette->EndEventProcessing();
    world.palette->Hide();
    // Compares the first line alone, up to the line break, since hiding the palette and ending
    // event processing are reported there.
    EXPECT_EQ(world.paletteRef.Describe().substr(0, world.paletteRef.Describe().find('\n')),
              "palette 31000 \"Quillmere\" 160x250 hidden, no event processing");

    std::string dialogView;
    std::string alertView;
    UserScript script;
    // The order matters: the text is typed before the view is taken, and the last step closes the
    // dialog so that Invoke can return.
    script.Then([&] { WindowRef::Front().Item(4).TypeText("Dach"); })
        .Then([&] { dialogView = WindowRef::Front().Describe(); })
        .Then([&] { WindowRef::Front().Item(2).Click(); });
    Use(script);
    TestDialog names(module, NameDialogId);
    // Disabled before the dialog runs, so that the view shows both an enabled and a disabled
    // button.
    DG::Button(names, 1).Disable();
    names.Invoke();
    EXPECT_EQ(dialogView, "modal 31002 \"Neue Ebenenkombination\" 310x100 open\n"
                          "  1 button  (206,68 88x21) \"OK\" disabled\n"
                          "  2 button  (106,68 88x21) \"Abbrechen\" enabled\n"
                          "  3 text    (15,10 50x16) \"Name:\" enabled\n"
                          "  4 edit    (15,30 280x23) \"Dach\" enabled\n");

    UserScript alertScript;
    // The view is taken before Acknowledge, which answers the alert and lets the DG::Alert call
    // below return.
    alertScript.Then([&] {
        alertView = WindowRef::Front().Describe();
        WindowRef::Front().Acknowledge();
    });
    Use(alertScript);
    // "-5" replaces the %s of the detail text, which gives "Fehler Code: -5".
    DG::Alert(module, CodeAlertId, "-5", "", "", "");
    EXPECT_EQ(alertView, "alert 31021 \"Quillmere - Fehler\"\n"
                         "  main   \"Unerwarteter Fehler beim Speichern der Ebenenkombination.\"\n"
                         "  detail \"Fehler Code: -5\"\n"
                         "  button 1 \"OK\"\n");
}

// Checks that a lookup by title, label, number or kind finds the same objects, and what a
// reference does when its target is missing or has gone.
TEST_F(DGDriver, LocatorsFindWindowsAndItems) {
    World world(module);
    const WindowRef window = WindowRef::ByTitle("Quillmere");
    EXPECT_EQ(window, world.paletteRef);
    EXPECT_EQ(window.Kind(), DG::Driver::WindowKind::Palette);
    EXPECT_EQ(window.Id(), PaletteId);
    EXPECT_EQ(window.Size(), (DG::Driver::Size{160, 250}));
    EXPECT_TRUE(window.IsVisible());
    EXPECT_EQ(window.ItemByText("Speichern").Number(), 1);
    EXPECT_EQ(window.ItemByText("Neu...").Number(), 3);
    EXPECT_EQ(window.List().Number(), 2);
    EXPECT_EQ(window.Items().size(), 3u);
    EXPECT_EQ(window.Item(2).Kind(), DG::Driver::ItemKind::List);
    // Looking up a missing item or window does not throw by itself; Exists reports it, and acting
    // on it is what gets refused.
    EXPECT_FALSE(window.Item(9).Exists());
    EXPECT_FALSE(WindowRef::ByTitle("Nichts").Exists());

    // Item 1 already has this label. With two matches the driver refuses instead of picking the
    // first.
    DG::Button(*world.palette, 3).SetText("Speichern");
    EXPECT_THROW(window.ItemByText("Speichern").Click(), Refused) << "two buttons of that label";

    // Taken while the palette exists, to show that an item reference outlives its window: Exists
    // then returns false and reading the text is refused.
    const ItemRef kept = window.Item(1);
    world.palette.reset();
    EXPECT_FALSE(window.Exists());
    EXPECT_FALSE(kept.Exists());
    EXPECT_THROW(kept.Text(), Refused);
}

// Performs the actions as a user would, through the driver, and reads the result back through the
// same reference.
TEST_F(DGDriver, UserActionsChangeWhatTheWindowShows) {
    World world(module);
    const ItemRef list = world.paletteRef.List();
    list.Select(2);
    EXPECT_EQ(list.Selected(), 2);
    list.DoubleClick(3);
    EXPECT_EQ(list.Selected(), 3) << "a double click selects the row first";
    list.ScrollTo(2);
    EXPECT_EQ(list.ScrollTop(), 2);
    // Observed logs double clicks but has no handler for selection or scrolling, so Select and
    // ScrollTo leave no line here.
    EXPECT_EQ(world.palette->log, (std::vector<std::string>{"opened", "double-clicked 3"}));
}

} // namespace
} // namespace DGTest
