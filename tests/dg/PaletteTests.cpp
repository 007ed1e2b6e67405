// Palettes: shown and hidden by their owner, opened once, closed and resized by the user.
#include "DGTestSupport.hpp"

#include <TestNames.hpp>

namespace DGTest {
namespace {

using DG::Driver::WindowRef;
using Log = std::vector<std::string>;

class DGPalette : public ToolkitTest {};

// Only a change counts: the second Show and the second Hide report nothing, so five calls give
// three events. "opened" comes once in the palette's life, not again when it is shown after a
// Hide.
TEST_F(DGPalette, FirstShowOpensThePalette) {
    TestPalette palette(module);
    EXPECT_FALSE(palette.IsVisible()) << "a palette is created hidden";
    palette.Show();
    palette.Show();
    palette.Hide();
    palette.Hide();
    palette.Show(-32768);
    EXPECT_TRUE(palette.IsVisible());
    EXPECT_EQ(palette.log, (Log{"opened"}));
    EXPECT_EQ(listener.events, (Log{"shown palette 31000 \"Quillmere\"", "hidden palette 31000 \"Quillmere\"",
                                    "shown palette 31000 \"Quillmere\""}));
}

// `accept` is the handler's answer, `hidesItself` whether the handler hides the palette before it
// answers.
struct Case {
    const char* name;
    bool accept;
    bool hidesItself;
    bool visibleAfter;
};

std::vector<Case> CloseCases() {
    return {
        {"accepted: the toolkit takes it off screen", true, false, false},
        {"accepted after the observer hid it", true, true, false},
        {"refused: it stays", false, false, true},
    };
}

class DGPaletteClose : public DGPalette, public testing::WithParamInterface<Case> {};

// The close box makes a request that is not an accepting one, so the log reads "close not
// accepted" in each case, even where the handler agrees to the close.
TEST_P(DGPaletteClose, UserCloseGoesToTheObservers) {
    const Case& c = GetParam();
    TestPalette palette(module);
    palette.Show();
    palette.onClose = [&](const DG::PanelCloseRequestEvent& ev) {
        EXPECT_FALSE(ev.IsAccepted());
        EXPECT_EQ(ev.GetSource(), &palette);
        // Hides the window inside the notification: the toolkit then gets the answer true for a
        // palette that is already off screen.
        if (c.hidesItself)
            palette.Hide();
        return c.accept;
    };
    WindowRef::Front().Close();
    EXPECT_EQ(palette.IsVisible(), c.visibleAfter);
    EXPECT_EQ(palette.log, (Log{"opened", "close not accepted"}));
}

INSTANTIATE_TEST_SUITE_P(, DGPaletteClose, testing::ValuesIn(CloseCases()),
                         TestNames::ByMember<&Case::name>());

// The event carries the change, not the new size, and a change of 0 by 0 is told as well. The
// palette starts at 160 by 250: 160 + 30 - 10 = 180 and 250 + 40 = 290.
TEST_F(DGPalette, UserResizeChangesTheSizeAndTellsTheChange) {
    TestPalette palette(module);
    palette.Show();
    const WindowRef window = WindowRef::Front();
    window.Resize(0, 0);
    window.Resize(30, 40);
    window.Resize(-10, 0);
    EXPECT_EQ(window.Size(), (DG::Driver::Size{180, 290}));
    EXPECT_EQ(palette.log, (Log{"opened", "resized 0 0", "resized 30 40", "resized -10 0"}));
}

TEST_F(DGPalette, FrontIsTheTopModalElseThePaletteShownLast) {
    TestPalette first(module);
    TestPalette second(module);
    EXPECT_FALSE(WindowRef::Front().Exists()) << "hidden palettes are not in front";
    // Shown in the reverse order of creation, so that the order of showing decides and not that of
    // creation.
    second.Show();
    first.Show();
    EXPECT_EQ(WindowRef::Front().Reference(), first.GetReference());
    second.Show(); // brings it forward
    EXPECT_EQ(WindowRef::Front().Reference(), second.GetReference());
    second.Hide();
    EXPECT_EQ(WindowRef::Front().Reference(), first.GetReference());

    UserScript script;
    // Taken by a step, because the dialog is in front only while Invoke runs; the click on item 2
    // that follows ends it.
    Int64 frontWhileModal = 0;
    script.Then([&] { frontWhileModal = WindowRef::Front().Reference(); }).Then([] {
        WindowRef::Front().Item(2).Click();
    });
    Use(script);
    TestDialog dialog(module, DialogId);
    dialog.Invoke();
    EXPECT_EQ(frontWhileModal, dialog.GetReference());
    EXPECT_EQ(WindowRef::Front().Reference(), first.GetReference());
    // `second` was created later but is hidden, and `first` is in front: ById goes by creation,
    // whether the window is on screen or not.
    EXPECT_EQ(WindowRef::ById(PaletteId).Reference(), second.GetReference()) << "ById finds the newest";
    // Two palettes and the dialog: hidden and closed windows are counted for as long as their
    // objects live.
    EXPECT_EQ(WindowRef::All().size(), 3u);
}

} // namespace
} // namespace DGTest
