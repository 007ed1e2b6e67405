// List boxes: rows, tab fields, header, selection, scrolling, and the call counts that show a refresh
// touched nothing.
#include "DGTestSupport.hpp"

#include <GSRoot/MemoryManager.hpp>

#include <TestNames.hpp>

namespace DGTest {
namespace {

using DG::Driver::WindowRef;

// Gives each test a new palette with an empty list on item 2. The palette is not shown: reading
// through the driver works anyway, but a test that acts as the user calls Show first.
class DGListBox : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        palette = std::make_unique<TestPalette>(module);
        list = std::make_unique<DG::SingleSelListBox>(*palette, 2);
    }
    void TearDown() override {
        // The list refers to an item of the palette, so it goes first. Both must be gone before
        // the base TearDown checks for windows left behind.
        list.reset();
        palette.reset();
        ToolkitTest::TearDown();
    }
    // The driver's view of the list, looked up anew on each call. Comparing it with the list
    // object's own answers checks both sides.
    DG::Driver::ItemRef Shown() const { return WindowRef::ById(PaletteId).Item(2); }

    std::unique_ptr<TestPalette> palette;
    std::unique_ptr<DG::SingleSelListBox> list;
};

// Starting rows, a change made through the toolkit, and the rows and selection expected
// afterwards. A selected value of 0 means that no row is selected.
struct RowCase {
    const char* name;
    std::vector<std::string> start;
    std::function<void(DG::ListBox&)> change;
    std::vector<std::string> rows;
    Int16 selected;
};

// Rows count from 1. The special numbers depend on the call: -1 means the last row for
// SetTabItemText but is ignored by DeleteItem, and 0 is ignored by SetTabItemText but means all
// rows for DeleteItem and no row for SelectItem.
std::vector<RowCase> RowCases() {
    const std::vector<std::string> abc = {"A", "B", "C"};
    return {
        {"appending fills the last row",
         {},
         [](DG::ListBox& l) {
             FillRows(l, {"A", "B"});
         },
         {"A", "B"},
         0},
        {"text of a row by number",
         abc,
         [](DG::ListBox& l) { l.SetTabItemText(2, 1, "X"); },
         {"A", "X", "C"},
         0},
        {"-1 names the last row",
         abc,
         [](DG::ListBox& l) { l.SetTabItemText(-1, 1, "X"); },
         {"A", "B", "X"},
         0},
        {"-1 on an empty list does nothing", {}, [](DG::ListBox& l) { l.SetTabItemText(-1, 1, "X"); }, {}, 0},
        {"rows out of range are ignored", abc,
         [](DG::ListBox& l) {
             // With three rows, 0 and 4 are the nearest numbers outside the range, and -2 shows
             // that -1 is the one negative number with a meaning here.
             l.SetTabItemText(0, 1, "X");
             l.SetTabItemText(4, 1, "X");
             l.SetTabItemText(-2, 1, "X");
             l.DeleteItem(4);
             l.DeleteItem(-1);
         },
         abc, 0},
        {"a tab field the list lacks is ignored", abc, [](DG::ListBox& l) { l.SetTabItemText(1, 2, "X"); },
         abc, 0},
        {"select 0 selects none", abc,
         [](DG::ListBox& l) {
             l.SelectItem(2);
             l.SelectItem(0);
         },
         abc, 0},
        {"selecting a row out of range keeps the selection", abc,
         [](DG::ListBox& l) {
             l.SelectItem(2);
             l.SelectItem(4);
         },
         abc, 2},
        {"delete 0 deletes all and the selection",
         abc,
         [](DG::ListBox& l) {
             l.SelectItem(2);
             l.DeleteItem(0);
         },
         {},
         0},
        {"deleting the selected row leaves none selected",
         abc,
         [](DG::ListBox& l) {
             l.SelectItem(2);
             l.DeleteItem(2);
         },
         {"A", "C"},
         0},
        {"deleting a row above the selection keeps the selected row",
         abc,
         [](DG::ListBox& l) {
             l.SelectItem(3);
             // The selection follows the row, not the number: "C" was row 3 and becomes row 2 once
             // "A" is gone.
             l.DeleteItem(1);
         },
         {"B", "C"},
         2},
        {"deleting a row below the selection keeps it",
         abc,
         [](DG::ListBox& l) {
             l.SelectItem(1);
             l.DeleteItem(3);
         },
         {"A", "B"},
         1},
    };
}

class DGListBoxRows : public DGListBox, public testing::WithParamInterface<RowCase> {};

TEST_P(DGListBoxRows, RowOperations) {
    const RowCase& c = GetParam();
    // DeleteItem(0) empties the list, so each case starts from exactly its own rows.
    list->DeleteItem(0);
    FillRows(*list, c.start);
    c.change(*list);
    // Rows and selection are checked twice, through the driver and through the toolkit's getters,
    // so that the two cannot drift apart unnoticed.
    EXPECT_EQ(Shown().Rows(), c.rows);
    EXPECT_EQ(Shown().Selected(), c.selected);
    EXPECT_EQ(list->GetItemCount(), Int16(c.rows.size()));
    EXPECT_EQ(list->GetSelectedItem(), c.selected);
}

INSTANTIATE_TEST_SUITE_P(, DGListBoxRows, testing::ValuesIn(RowCases()),
                         TestNames::ByMember<&RowCase::name>());

// The toolkit's own failure, injected: the nth AppendItem runs out of memory and leaves the list as it was;
// the calls before and after it append.
TEST_F(DGListBox, AnInjectedAppendFailureHitsTheNthCallAlone) {
    FillRows(*list, {"A"});
    // Counting starts here, so the append made by FillRows does not count. The next call is the
    // first and succeeds, giving two rows; the one after it throws and leaves two; the third works
    // again and gives three.
    DG::Driver::FailNthAppendItem(2);
    list->AppendItem();
    EXPECT_THROW(list->AppendItem(), GS::OutOfMemoryException);
    EXPECT_EQ(list->GetItemCount(), 2);
    list->AppendItem();
    EXPECT_EQ(list->GetItemCount(), 3);
}

TEST_F(DGListBox, SelectedItemIsSearchedFromTheStartItem) {
    FillRows(*list, {"A", "B", "C"});
    EXPECT_EQ(list->GetSelectedItem(), 0) << "a new list has no selection";
    list->SelectItem(2);
    // Pairs of start row and result, with row 2 selected. Starting at 3 passes the selected row
    // and finds nothing, while 0 searches from the top as 1 does.
    const std::pair<Int16, Int16> cases[] = {{1, 2}, {2, 2}, {3, 0}, {0, 2}};
    for (const auto& [start, found] : cases)
        EXPECT_EQ(list->GetSelectedItem(start), found) << "from " << start;
}

TEST_F(DGListBox, TabFieldsAndHeader) {
    list->SetTabFieldCount(2);
    list->SetHeaderItemText(1, "Ebenenkombination");
    list->SetHeaderItemText(2, "Nr.");
    list->SetHeaderItemSize(1, 120);
    list->SetTabFieldProperties(2, 120, 160, DG::ListBox::Right, DG::ListBox::EndTruncate, true, false);
    // The list has two tab fields, so the toolkit drops this call silently. Reading header 3
    // through the driver is refused instead, as checked below.
    list->SetHeaderItemText(3, "ignored");
    list->AppendItem();
    list->SetTabItemText(-1, 1, "Erdgeschoss");
    list->SetTabItemText(-1, 2, "7");

    EXPECT_EQ(Shown().TabFieldCount(), 2);
    EXPECT_EQ(Shown().HeaderText(1), "Ebenenkombination");
    EXPECT_EQ(Shown().HeaderText(2), "Nr.");
    EXPECT_EQ(Shown().HeaderSize(1), 120);
    // The driver reports the enumerators as numbers: Right appears as 2 and EndTruncate as 1.
    EXPECT_EQ(Shown().TabFieldProperties(2), (DG::Driver::TabField{120, 160, 2, 1, true, false}));
    EXPECT_EQ(Shown().RowFields(), (std::vector<std::vector<std::string>>{{"Erdgeschoss", "7"}}));
    EXPECT_THROW(Shown().HeaderText(3), DG::Driver::Refused);

    // Reducing the count cuts existing rows too: the "7" in the second field is gone from the row.
    list->SetTabFieldCount(1);
    EXPECT_EQ(Shown().RowFields(), (std::vector<std::vector<std::string>>{{"Erdgeschoss"}}));
    list->SetTabFieldCount(0);
    EXPECT_EQ(Shown().TabFieldCount(), 1) << "a list keeps at least one tab field";
}

TEST_F(DGListBox, ItemWidthIsTheListsWidth) {
    EXPECT_EQ(list->GetItemWidth(), 160);
    list->Resize(30, 40);
    // The width was 160 and grows by the first argument, 30. The height change of 40 has no part
    // in it.
    EXPECT_EQ(list->GetItemWidth(), 190);
}

// Follows the first visible row through changes to the list. Selecting a row or setting a text
// leaves it at 3; deleting rows 4 and 3 leaves two rows, so it moves back to 2; deleting all
// returns it to 1.
TEST_F(DGListBox, ScrollPositionIsResetOnlyByDeletingAll) {
    // ScrollTo is a user action, and the driver refuses those in a hidden palette.
    palette->Show();
    FillRows(*list, {"A", "B", "C", "D"});
    EXPECT_EQ(Shown().ScrollTop(), 1);
    Shown().ScrollTo(3);
    list->SelectItem(1);
    list->SetTabItemText(2, 1, "X");
    EXPECT_EQ(Shown().ScrollTop(), 3);
    list->DeleteItem(4);
    list->DeleteItem(3);
    EXPECT_EQ(Shown().ScrollTop(), 2) << "the first visible row stays a row of the list";
    list->DeleteItem(0);
    EXPECT_EQ(Shown().ScrollTop(), 1);
}

// Counts belong to one item and one operation. FillRows makes one AppendItem and one
// SetTabItemText call per row, so two rows give two of each.
TEST_F(DGListBox, CallsAreCountedPerItemAndOperation) {
    DG::Button save(*palette, 1);
    palette->Show();
    FillRows(*list, {"A", "B"});
    // Goes through the driver, so it does not add to the SelectItem count, which stays at 1 for
    // the call below.
    Shown().Select(2); // the user's, not the module's
    list->SelectItem(1);
    list->DeleteItem(0);
    (void)list->GetSelectedItem();
    // Moves the button, so the count appears on item 1 and the list's own Move count stays 0.
    save.Move(0, 1);

    const DG::Driver::ItemRef shown = Shown();
    EXPECT_EQ(shown.CallCount("AppendItem"), 2);
    EXPECT_EQ(shown.CallCount("SetTabItemText"), 2);
    EXPECT_EQ(shown.CallCount("SelectItem"), 1);
    EXPECT_EQ(shown.CallCount("DeleteItem"), 1);
    EXPECT_EQ(shown.CallCount("GetSelectedItem"), 1);
    EXPECT_EQ(shown.CallCount("Move"), 0);
    EXPECT_EQ(WindowRef::ById(PaletteId).Item(1).CallCount("Move"), 1);

    shown.ResetCallCounts();
    EXPECT_EQ(shown.CallCount("AppendItem"), 0);
    EXPECT_EQ(WindowRef::ById(PaletteId).Item(1).CallCount("Move"), 1) << "reset one item, not all";
}

} // namespace
} // namespace DGTest

namespace DGTest {
namespace {

// Makes calls before, during and after logging, and expects just those made in between, written
// out with their arguments in the order they were made.
TEST_F(DGListBox, TheCallLogHoldsEachChangeWithItsArgumentsFromAMarkOnAndOnlyWhileItIsOn) {
    list->AppendItem();
    EXPECT_TRUE(Shown().ListCalls().empty()) << "off at start";
    DG::Driver::SetListCallLogging(true);
    list->AppendItem();
    list->SetTabItemText(-1, 1, "Erdgeschoss");
    // Taken after two logged calls, so the log read from this mark starts at the third entry,
    // SelectItem(2). That is why the expected part begins at all.begin() + 2.
    const UInt64 mark = DG::Driver::ListCallMark();
    list->SelectItem(2);
    (void)list->GetSelectedItem();
    // Left and NoTruncate are both logged as 0, which accounts for the two zeros after 160 in the
    // expected line.
    list->SetTabFieldProperties(1, 0, 160, DG::ListBox::Left, DG::ListBox::NoTruncate, false, true);
    list->DeleteItem(0);
    // The append that follows must leave no entry, although it still changes the list.
    DG::Driver::SetListCallLogging(false);
    list->AppendItem();

    const std::vector<std::string> all = {
        "AppendItem()", "SetTabItemText(-1, 1, \"Erdgeschoss\")", "SelectItem(2)",
        "SetTabFieldProperties(1, 0, 160, 0, 0, false, true)", "DeleteItem(0)"};
    EXPECT_EQ(Shown().ListCalls(), all) << "reads are no changes; nothing while off";
    EXPECT_EQ(Shown().ListCalls(mark), std::vector<std::string>(all.begin() + 2, all.end()));
    EXPECT_THROW(WindowRef::ById(PaletteId).Item(1).ListCalls(), DG::Driver::Refused)
        << "a button has no list";
}

} // namespace
} // namespace DGTest
