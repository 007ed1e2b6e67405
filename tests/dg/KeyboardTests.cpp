// The keys the toolkit acts on: Enter and Escape press a dialog's default and cancel buttons (an alert closes
// with its default), the arrows move the selection of the list that has the focus, Tab moves the focus; and
// every key a real toolkit ignores is refused.
#include "DGTestSupport.hpp"

namespace DGTest {
namespace {

using DG::Driver::Key;
using DG::Driver::Refused;
using DG::Driver::WindowRef;

// The keys go to a shown window through WindowRef::Key, and each test compares the outcome with
// the window's selection and focus or with the response of the dialog it closed. The palette is
// driven directly; dialogs and alerts block, so a UserScript presses their keys, and it collects
// refusals and goes on with its next step.
class DGKeyboard : public ToolkitTest {};

// What a key did, or why it was refused.
std::string Press(const WindowRef& window, Key key) {
    // Turns both outcomes into a string, "done" or the text of the refusal, so that one table
    // column can hold either.
    try {
        window.Key(key);
        return "done";
    } catch (const Refused& refused) {
        return refused.what();
    }
}

TEST_F(DGKeyboard, ThePaletteMovesSelectionAndFocusAndRefusesWhatItIgnores) {
    TestPalette palette(module);
    DG::SingleSelListBox list(palette, 2);
    FillRows(list, {"A", "B", "C"});
    palette.Show();
    const WindowRef shown = WindowRef::ById(PaletteId);
    EXPECT_EQ(shown.Focus(), 2) << "no text field: the list has the focus";

    // What must hold after one key. The rows share one palette, so each starts from the state the
    // row before it left, and they cannot be reordered or removed singly.
    struct Step {
        Key key;
        std::string result;
        Int16 selected;
        Int16 focus;
    };
    const std::string in = " in palette 31000 \"Quillmere\": ";
    // The selection runs from none to 3, 2 and 1, and the refused keys leave it as it was. Tab
    // takes the focus from item 2 to 3, on to 1 and back to 2, while row 1 stays selected; the
    // last Down can then move to row 2.
    const Step steps[] = {
        {Key::Up, "done", 3, 2}, // from no selection, Up takes the last row
        {Key::Down, "cannot press down" + in + "row 3 is the last", 3, 2},
        {Key::Up, "done", 2, 2},
        {Key::Up, "done", 1, 2},
        {Key::Up, "cannot press up" + in + "row 1 is the first", 1, 2},
        {Key::Enter, "cannot press enter" + in + "a palette has no default button", 1, 2},
        {Key::Escape, "cannot press escape" + in + "a palette has no cancel button", 1, 2},
        {Key::Tab, "done", 1, 3},
        {Key::Down, "cannot press down" + in + "the focus is on no list", 1, 3},
        {Key::Tab, "done", 1, 1},
        {Key::Tab, "done", 1, 2},
        {Key::Down, "done", 2, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(DG::Driver::KeyName(step.key)) + " to " + std::to_string(step.selected));
        EXPECT_EQ(Press(shown, step.key), step.result);
        EXPECT_EQ(shown.List().Selected(), step.selected);
        EXPECT_EQ(shown.Focus(), step.focus);
    }
    // Moving the selection or the focus by key adds nothing to the palette's log, unlike a double
    // click on a row.
    EXPECT_TRUE(palette.log == std::vector<std::string>{"opened"})
        << "keys that move change only the toolkit's state";

    // The last step of the table left the focus on the list, so the refusal is about the missing
    // rows and not about the focus.
    list.DeleteItem(0);
    EXPECT_EQ(Press(shown, Key::Down), "cannot press down" + in + "the list is empty");
    // The list is still empty here, yet the message names the hidden window: the state of the
    // window is checked before that of the list.
    palette.Hide();
    EXPECT_EQ(Press(shown, Key::Down), "cannot press down in palette 31000 \"Quillmere\": it is hidden");
}

TEST_F(DGKeyboard, EnterAndEscapePressTheDialogsButtonsAndCloseAnAlertWithItsDefault) {
    // An empty refusal means that the key itself closes the dialog; otherwise the response is that
    // of the close box which has to follow.
    struct Case {
        const char* name;
        Key key;
        bool disableDefault;
        DG::ModalDialog::ModalResponse response;
        std::string refusal;
    };
    const Case cases[] = {
        {"enter presses the default button", Key::Enter, false, DG::ModalDialog::Accept, ""},
        {"escape presses the cancel button", Key::Escape, false, DG::ModalDialog::Cancel, ""},
        {"a disabled default is not pressed", Key::Enter, true, DG::ModalDialog::Cancel,
         "cannot press enter in modal dialog 31001 \"Quillmere\": its default button \"Speichern\" is "
         "disabled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDialog dialog(module, DialogId);
        if (c.disableDefault)
            DG::Button(dialog, 1).Disable();
        UserScript script;
        script.Then([&] { WindowRef::Front().Key(c.key); });
        // A refused key leaves the dialog open, so a second step closes it through the close box,
        // which gives Cancel. In the other rows the dialog is already closed after the first step.
        if (!c.refusal.empty())
            script.Then([] { WindowRef::Front().Close(); });
        Use(script);
        EXPECT_EQ(dialog.Invoke(), c.response);
        // The script records the refusal instead of letting it out of the step source, so it can
        // be checked after Invoke has returned.
        EXPECT_EQ(script.refusals,
                  c.refusal.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.refusal});
    }

    UserScript script;
    // Tab is refused and the alert stays open, so the second step still finds it in front. Escape
    // then gives the first button although the alert has two.
    script.Then([] { WindowRef::Front().Key(Key::Tab); }).Then([] { WindowRef::Front().Key(Key::Escape); });
    Use(script);
    EXPECT_EQ(DG::Alert(module, TwoButtonAlertId, "", "", "", ""), DG::AlertButton1)
        << "Escape closes an alert with its default button";
    EXPECT_EQ(
        script.refusals,
        std::vector<std::string>{"cannot press tab in alert 31051 \"Frage\": an alert has only its buttons"});
}

} // namespace
} // namespace DGTest
