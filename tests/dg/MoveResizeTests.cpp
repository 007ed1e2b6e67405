// Moving and resizing items: at once outside BeginMoveResizeItems / EndMoveResizeItems, together at the End
// inside.
#include "DGTestSupport.hpp"

#include <TestNames.hpp>

namespace DGTest {
namespace {

using DG::Driver::Rect;
using DG::Driver::WindowRef;

class DGMoveResize : public ToolkitTest {};

// Rectangles are left, top, width, height. Both items are checked in each case, so that a change
// to one that also disturbs the other is noticed.
struct MoveCase {
    const char* name;
    std::function<void(DG::Dialog&, DG::Item& button, DG::Item& list)> change;
    Rect buttonBeforeEnd; // after `change`, before the final EndMoveResizeItems
    Rect listBeforeEnd;
    Rect buttonAfterEnd;
    Rect listAfterEnd;
};

// Move and Resize take differences, not targets: 70 + 30 = 100 and 220 + 40 = 260. Each side of a
// size stops at zero on its own: 80 - 100 gives 0, while 20 - 5 gives 15.
std::vector<MoveCase> MoveCases() {
    const Rect button{70, 220, 80, 20};
    const Rect list{0, 10, 160, 200};
    return {
        {"outside a pair a move applies at once",
         [](DG::Dialog&, DG::Item& b, DG::Item&) { b.Move(30, 40); },
         {100, 260, 80, 20},
         list,
         {100, 260, 80, 20},
         list},
        {"outside a pair a resize applies at once",
         [](DG::Dialog&, DG::Item&, DG::Item& l) { l.Resize(30, 40); },
         button,
         {0, 10, 190, 240},
         button,
         {0, 10, 190, 240}},
        {"inside a pair nothing moves before the end",
         [](DG::Dialog& d, DG::Item& b, DG::Item& l) {
             // The pair is left open on purpose; the test body supplies the End. The moves (0, 40)
             // and (5, 0) add up while they wait: 70 + 5 = 75, 220 + 40 = 260.
             d.BeginMoveResizeItems();
             b.Move(0, 40);
             b.Move(5, 0);
             l.Resize(30, 40);
         },
         button,
         list,
         {75, 260, 80, 20},
         {0, 10, 190, 240}},
        {"nested pairs apply at the outermost end",
         [](DG::Dialog& d, DG::Item& b, DG::Item&) {
             // Two Begins and one End leave one level open, so the move stays pending until the
             // test body's End.
             d.BeginMoveResizeItems();
             d.BeginMoveResizeItems();
             b.Move(0, 40);
             d.EndMoveResizeItems();
         },
         button,
         list,
         {70, 260, 80, 20},
         list},
        {"a size never goes below zero",
         [](DG::Dialog&, DG::Item& b, DG::Item&) { b.Resize(-100, -5); },
         {70, 220, 0, 15},
         list,
         {70, 220, 0, 15},
         list},
    };
}

class DGMoveResizeCase : public DGMoveResize, public testing::WithParamInterface<MoveCase> {};

// For the cases outside a pair the first End here has no Begin to match and must change nothing,
// so their rectangles before and after it are equal.
TEST_P(DGMoveResizeCase, ChangesApplyAtOnceOrTogetherAtTheEnd) {
    const MoveCase& c = GetParam();
    TestPalette palette(module);
    DG::Button save(palette, 1);
    DG::SingleSelListBox rows(palette, 2);
    const WindowRef window = WindowRef::ById(PaletteId);

    c.change(palette, save, rows);
    EXPECT_EQ(window.Item(1).Rect(), c.buttonBeforeEnd);
    EXPECT_EQ(window.Item(2).Rect(), c.listBeforeEnd);
    palette.EndMoveResizeItems();
    EXPECT_EQ(window.Item(1).Rect(), c.buttonAfterEnd);
    EXPECT_EQ(window.Item(2).Rect(), c.listAfterEnd);
    // By now each case has its pairs closed; a surplus End must not apply the changes a second
    // time.
    palette.EndMoveResizeItems(); // one End too many: ignored
    EXPECT_EQ(window.Item(1).Rect(), c.buttonAfterEnd);
}

INSTANTIATE_TEST_SUITE_P(, DGMoveResizeCase, testing::ValuesIn(MoveCases()),
                         TestNames::ByMember<&MoveCase::name>());

} // namespace
} // namespace DGTest
