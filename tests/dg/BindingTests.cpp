// A window binds its items by number; a window whose resource did not load, and items bound to nothing, do
// nothing at all.
#include "DGTestSupport.hpp"

#include <RS/RS.hpp>
#include <TestNames.hpp>

#include <memory>

namespace DGTest {
namespace {

using DG::Driver::WindowRef;

class DGBinding : public ToolkitTest {};

// One way for a dialog to fail to load, with the reason the listener is expected to be told.
struct FailedLoad {
    const char* name;
    bool useModule; // false: the module handle is InvalidResModule
    Int16 resId;
    const char* reason;
};

// Each row fails for its own reason. The oversized dialog is 4001 units wide, one more than the
// limit of 4000, and the last row takes an id that loads from the real module, so only the handle
// is at fault.
std::vector<FailedLoad> FailedLoads() {
    return {
        {"missing", true, MissingId, "dialog resource 31099 not found"},
        {"malformed", true, MalformedDialogId, "dialog resource 31004 is malformed"},
        {"wrong kind", true, PaletteAsModalId, "dialog resource 31003 is a palette, not a modal dialog"},
        {"too large", true, OversizedDialogId,
         "dialog resource 31005 is 4001 x 100 dialog units, larger than the toolkit lays out (4000 a side at "
         "most)"},
        {"no module", false, DialogId, "dialog resource 31001 not found"},
    };
}

class DGBindingFailedLoad : public DGBinding, public testing::WithParamInterface<FailedLoad> {};

TEST_P(DGBindingFailedLoad, DialogWhoseResourceFailedDoesNothing) {
    const FailedLoad& c = GetParam();
    listener.events.clear();
    int stepsAsked = 0;
    // Counts the requests for user actions and answers no from the hundredth on, so that a dialog
    // which did open would run out of actions instead of waiting without end.
    DG::Driver::SetStepSource([&stepsAsked] { return ++stepsAsked < 100; });

    // The failure is reported while the dialog is constructed, before any item is used. The items
    // below are bound to it all the same, as a module's own code would do without checking first.
    TestDialog dialog(c.useModule ? module : InvalidResModule, c.resId);
    DG::Button button(dialog, 1);
    DG::SingleSelListBox list(dialog, 3);
    DG::TextEdit edit(dialog, 4);

    EXPECT_EQ(dialog.GetId(), 0);
    EXPECT_EQ(dialog.GetReference(), 0);
    ASSERT_EQ(listener.events.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix
    // and lets the event carry more text after the reason.
    EXPECT_EQ(listener.events[0].rfind(
                  std::string("dialog missing ") + std::to_string(c.resId) + ": " + c.reason, 0),
              0u)
        << listener.events[0];

    // None of these calls may crash, change anything or report anything. What they leave behind is
    // checked by the getters and the event count below.
    button.SetText("Speichern");
    button.Disable();
    button.Move(5, 5);
    list.SetTabFieldCount(2);
    list.AppendItem();
    list.SetTabItemText(-1, 1, "Erdgeschoss");
    list.SelectItem(1);
    edit.SetText("Name");
    dialog.DisableItems();
    dialog.BeginMoveResizeItems();
    dialog.EndMoveResizeItems();
    dialog.PostCloseRequest(DG::ModalDialog::Accept);

    // Without an item behind them the getters answer with zero, an empty text or false.
    EXPECT_EQ(button.GetId(), 0);
    EXPECT_TRUE(button.GetText().IsEmpty());
    EXPECT_FALSE(button.IsEnabled());
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetSelectedItem(), 0);
    EXPECT_EQ(list.GetItemWidth(), 0);
    EXPECT_TRUE(edit.GetText().IsEmpty());

    // Accept was posted above, yet the result is Cancel: a close request to a dialog that did not
    // load has no effect.
    EXPECT_EQ(dialog.Invoke(), DG::ModalDialog::Cancel);
    EXPECT_EQ(stepsAsked, 0) << "a dialog that never opened asked for user actions";
    // The message is built only when the check fails, so front() is never called on an empty log.
    EXPECT_TRUE(dialog.log.empty()) << "the observers of a dialog that never opened heard "
                                    << dialog.log.front();
    EXPECT_TRUE(WindowRef::All().empty());
    // Still the one event from construction: neither the item calls nor Invoke added another.
    EXPECT_EQ(listener.events.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(, DGBindingFailedLoad, testing::ValuesIn(FailedLoads()),
                         TestNames::ByMember<&FailedLoad::name>());

TEST_F(DGBinding, PaletteWhoseResourceFailedStaysInvisible) {
    TestPalette palette(module, MissingId);
    // Show is asked for explicitly, and there is still no window for the driver to find.
    palette.Show();
    EXPECT_EQ(palette.GetId(), 0);
    EXPECT_FALSE(palette.IsVisible());
    EXPECT_TRUE(palette.log.empty());
    EXPECT_FALSE(WindowRef::Front().Exists());
}

TEST_F(DGBinding, ObjectsBoundToTheSameItemShareItsState) {
    TestPalette palette(module);
    // Both objects name item 1 of the same palette. The text and the enabled state belong to that
    // item and not to the object, so a change through one is read through the other and by the
    // driver.
    DG::Button first(palette, 1);
    DG::Button second(palette, 1);

    first.SetText("Sichern");
    first.Disable();
    EXPECT_EQ(second.GetText(), "Sichern");
    EXPECT_FALSE(second.IsEnabled());
    EXPECT_EQ(WindowRef::ById(PaletteId).Item(1).Text(), "Sichern");

    // Works on the panel's items rather than through either object, and both objects see the
    // result.
    palette.EnableItems();
    EXPECT_TRUE(first.IsEnabled());
    EXPECT_TRUE(second.IsEnabled());
}

TEST_F(DGBinding, ObjectsBoundToNothingOrTheWrongKindDoNothing) {
    TestPalette palette(module);
    // The palette has no item 9. Its item 1 is a button and its item 2 a list, so the two objects
    // after this one are each bound to an item of the wrong kind.
    DG::Button noSuchItem(palette, 9);
    DG::SingleSelListBox listOnButton(palette, 1);
    DG::Button buttonOnList(palette, 2);

    noSuchItem.SetText("x");
    noSuchItem.Disable();
    listOnButton.AppendItem();
    buttonOnList.SetText("x");

    EXPECT_EQ(noSuchItem.GetId(), 0);
    EXPECT_TRUE(noSuchItem.GetText().IsEmpty());
    EXPECT_EQ(listOnButton.GetItemCount(), 0);
    EXPECT_TRUE(buttonOnList.GetText().IsEmpty());

    // Looks at the real items through the driver, to show that the calls above did not reach them:
    // the button keeps its text and the list stays without rows.
    const WindowRef window = WindowRef::ById(PaletteId);
    EXPECT_EQ(window.Item(1).Text(), "Speichern");
    EXPECT_TRUE(window.Item(2).Rows().empty());
    EXPECT_EQ(window.Item(2).Text(), "");
    // Disabling the item that does not exist must not have disabled one that does.
    for (const DG::Driver::ItemRef& item : window.Items())
        EXPECT_TRUE(item.IsEnabled()) << item.Describe();
}

TEST_F(DGBinding, ItemObjectOutlivingItsPanelDoesNothing) {
    // Held by pointer so that the palette can be destroyed first; as a plain local it would
    // outlive the button and the list declared after it.
    auto palette = std::make_unique<TestPalette>(module);
    DG::Button button(*palette, 1);
    DG::SingleSelListBox list(*palette, 2);
    EXPECT_EQ(button.GetPanel(), palette.get());

    palette.reset();

    // The button gives null for its panel, not a pointer to the destroyed palette, and calls on
    // both objects turn into no-ops.
    EXPECT_EQ(button.GetPanel(), nullptr);
    EXPECT_EQ(button.GetId(), 0);
    button.SetText("x");
    list.AppendItem();
    EXPECT_TRUE(button.GetText().IsEmpty());
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(DGBinding, EveryLoadedWindowHasItsOwnReference) {
    TestPalette palette(module);
    TestDialog dialog(module, DialogId);
    // A second dialog from the same resource shares its id with the first, so only the reference
    // tells the two apart.
    TestDialog again(module, DialogId);
    EXPECT_NE(palette.GetReference(), 0);
    EXPECT_NE(palette.GetReference(), dialog.GetReference());
    EXPECT_NE(dialog.GetReference(), again.GetReference());
    // With two windows of the same id, the lookup finds the one created last.
    EXPECT_EQ(WindowRef::ById(DialogId).Reference(), again.GetReference());
}

} // namespace
} // namespace DGTest
