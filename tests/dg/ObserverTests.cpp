// Observers: the compound observer attaches through the interfaces it has, and the links between observers
// and what they observe are two-way, so nothing dangles when either side goes first.
#include "DGTestSupport.hpp"

#include <memory>
#include <stdexcept>

namespace DGTest {
namespace {

using DG::Driver::WindowRef;

class DGObserver : public ToolkitTest {
protected:
    // The base is set up first and torn down last, so the palette lives entirely within the
    // toolkit's test set-up.
    void SetUp() override {
        ToolkitTest::SetUp();
        palette = std::make_unique<TestPalette>(module);
        // This object ends with SetUp, while the rows stay: they belong to the window's item, not
        // to the object used to fill it.
        DG::SingleSelListBox list(*palette, 2);
        FillRows(list, {"Erdgeschoss", "Obergeschoss"});
        palette->Show();
    }
    void TearDown() override {
        palette.reset();
        ToolkitTest::TearDown();
    }
    static WindowRef Window() { return WindowRef::ById(PaletteId); }

    // Held by pointer so that a test can destroy the window early, even from inside one of its
    // notifications.
    std::unique_ptr<TestPalette> palette;
};

// Hears clicks only.
class ClickListener : public DG::ButtonItemObserver, public DG::CompoundItemObserver {
public:
    void ButtonClicked(const DG::ButtonClickEvent& ev) override {
        heard.push_back("click " + std::to_string(ev.GetSource()->GetId()));
    }
    std::vector<std::string> heard;
};

// Hears double clicks only.
class DoubleClickListener : public DG::ListBoxObserver, public DG::CompoundItemObserver {
public:
    void ListBoxDoubleClicked(const DG::ListBoxDoubleClickEvent& ev) override {
        heard.push_back("double " + std::to_string(ev.GetListItem()) + " on " +
                        std::to_string(ev.GetSource()->GetId()));
    }
    std::vector<std::string> heard;
};

// Hears both.
class BothListener : public DG::ButtonItemObserver,
                     public DG::ListBoxObserver,
                     public DG::CompoundItemObserver {
public:
    void ButtonClicked(const DG::ButtonClickEvent& ev) override {
        heard.push_back("click " + std::to_string(ev.GetSource()->GetId()));
    }
    void ListBoxDoubleClicked(const DG::ListBoxDoubleClickEvent& ev) override {
        heard.push_back("double " + std::to_string(ev.GetListItem()) + " on " +
                        std::to_string(ev.GetSource()->GetId()));
    }
    std::vector<std::string> heard;
};

// Plays the same three actions for each observer type, so the differences in what is heard come
// from the interfaces alone. The observer dies on return, and with it its links, so consecutive
// calls on one palette do not hear each other's actions.
template <class Observer>
std::vector<std::string> HeardByCompound(const DG::Panel& panel, bool detachAgain) {
    Observer observer;
    observer.AttachToAllItems(panel);
    if (detachAgain)
        observer.DetachFromAllItems(panel);
    const WindowRef window = WindowRef::ById(PaletteId);
    window.Item(1).Click();
    window.Item(3).Click();
    window.List().DoubleClick(2);
    return observer.heard;
}

TEST_F(DGObserver, CompoundObserverAttachesThroughTheInterfacesItHas) {
    using Heard = std::vector<std::string>;
    // Items 1 and 3 are buttons and item 2 is the list; "double 2 on 2" is row 2 of item 2.
    EXPECT_EQ(HeardByCompound<ClickListener>(*palette, false), (Heard{"click 1", "click 3"}));
    EXPECT_EQ(HeardByCompound<DoubleClickListener>(*palette, false), (Heard{"double 2 on 2"}));
    EXPECT_EQ(HeardByCompound<BothListener>(*palette, false), (Heard{"click 1", "click 3", "double 2 on 2"}));
    EXPECT_EQ(HeardByCompound<BothListener>(*palette, true), Heard{});
}

// Three attachments, two direct and one through the compound observer, make one link: one click is
// heard once, and one Detach is enough to undo them all.
TEST_F(DGObserver, AttachingTwiceDeliversOnce) {
    ClickListener observer;
    DG::Button save(*palette, 1);
    save.Attach(observer);
    save.Attach(observer);
    observer.AttachToAllItems(*palette);
    Window().Item(1).Click();
    EXPECT_EQ(observer.heard, std::vector<std::string>{"click 1"});

    // A second object for item 1, to which nothing was ever attached; detaching through it must
    // still work, and the count stays at 1 after another click.
    DG::Button sameItem(*palette, 1);
    sameItem.Detach(observer); // the item is what is observed, not the object
    Window().Item(1).Click();
    EXPECT_EQ(observer.heard.size(), 1u);
}

// The source is compared by address: the event hands out the button object made in the test, not
// some other object for the same item.
TEST_F(DGObserver, ClickNamesTheWindowsOwnButtonObject) {
    DG::Button save(*palette, 1);
    const DG::ItemBase* source = nullptr;
    struct Catch : DG::ButtonItemObserver {
        // A local class cannot use the function's local variables, so it is given the address of
        // the pointer it has to fill.
        const DG::ItemBase** source;
        void ButtonClicked(const DG::ButtonClickEvent& ev) override { *source = ev.GetSource(); }
    } observer;
    observer.source = &source;
    save.Attach(observer);
    Window().Item(1).Click();
    EXPECT_EQ(source, &save);
}

// The observers go first here and the window lives on. Each action afterwards would run over one
// of the links they had: click for the button, double click for the list, resize for the panel.
TEST_F(DGObserver, DestroyedObserverIsDetachedEverywhere) {
    auto observer = std::make_unique<BothListener>();
    observer->AttachToAllItems(*palette);
    struct PanelWatcher : DG::PanelObserver {};
    auto watcher = std::make_unique<PanelWatcher>();
    palette->Attach(*watcher);

    observer.reset();
    watcher.reset();

    // Under ASan a dangling link shows here as a use after free.
    Window().Item(1).Click();
    Window().List().DoubleClick(1);
    Window().Resize(10, 10);
    // The palette's own handlers still hear everything, so removing the dead observers did not
    // take the others with them.
    EXPECT_EQ(palette->log,
              (std::vector<std::string>{"opened", "clicked 1", "double-clicked 1", "resized 10 10"}));
}

// The opposite order: the window goes first and the observers live on. The dialog is never
// invoked; its destructor alone has to take the links away.
TEST_F(DGObserver, DestroyedPanelDropsItsObservers) {
    using DG::Driver::ObservedItemCount;
    using DG::Driver::ObservedPanelCount;
    BothListener observer;
    // One listener, counted apart through its two interfaces: as a button observer it watches 2
    // items, as a list observer 1.
    const DG::ButtonItemObserver& buttons = observer;
    const DG::ListBoxObserver& lists = observer;
    struct PanelWatcher : DG::PanelObserver {
    } watcher;
    {
        TestDialog dialog(module, DialogId);
        observer.AttachToAllItems(dialog);
        dialog.Attach(watcher);
        // The links are asserted while the dialog exists; without that, the zeros after the block
        // would prove nothing.
        ASSERT_EQ(ObservedPanelCount(watcher), 1u);
        ASSERT_EQ(ObservedItemCount(buttons), 2u) << "Speichern, Abbrechen";
        ASSERT_EQ(ObservedItemCount(lists), 1u);
    }
    EXPECT_EQ(ObservedPanelCount(watcher), 0u);
    EXPECT_EQ(ObservedItemCount(buttons), 0u);
    EXPECT_EQ(ObservedItemCount(lists), 0u);
    // Both observers are destroyed after the dialog; under ASan a link left behind also shows as a use after
    // free.
}

// A window whose constructor fails after it attached itself everywhere, like a dialog whose catalogue fails.
class HalfBuiltPalette : public DG::Palette,
                         public DG::PanelObserver,
                         public DG::ButtonItemObserver,
                         public DG::CompoundItemObserver {
public:
    // When the constructor throws, the class's own destructor does not run, only those of the
    // finished members and bases, in reverse order: the button, the observer bases, and the
    // palette last. The links therefore have to be removed by the base classes themselves.
    HalfBuiltPalette(GSResModule module, int* heard)
        : DG::Palette(module, PaletteId, module, GS::Guid()), save(*this, 1), heard(heard) {
        Attach(static_cast<DG::PanelObserver&>(*this));
        AttachToAllItems(*this);
        BeginEventProcessing();
        // Sends PanelOpened while the constructor is still running. The bases are complete and the
        // override of this class is called, which adds one to the count.
        Show();
        throw std::runtime_error("catalogue failed");
    }
    void ButtonClicked(const DG::ButtonClickEvent&) override { ++*heard; }
    void PanelOpened(const DG::PanelOpenEvent&) override { ++*heard; }

private:
    DG::Button save;
    int* heard;
};

TEST_F(DGObserver, WindowWhoseConstructorThrowsLeavesNothingRegistered) {
    // The fixture's window has to go, as the test expects no window at all to be left.
    palette.reset();
    int heardByDeadWindows = 0;
    // The extra parentheses keep the preprocessor from splitting the braces at the comma. The
    // second construction runs on whatever the first one left behind: a registration that survived
    // would be called again, and the count would not be 2.
    EXPECT_THROW((HalfBuiltPalette{module, &heardByDeadWindows}), std::runtime_error);
    EXPECT_THROW((HalfBuiltPalette{module, &heardByDeadWindows}), std::runtime_error);
    EXPECT_EQ(heardByDeadWindows, 2) << "each heard its own PanelOpened while it was being built";

    EXPECT_TRUE(WindowRef::All().empty());
    EXPECT_FALSE(WindowRef::Front().Exists());
    EXPECT_THROW(WindowRef::ById(PaletteId).Item(1).Click(), DG::Driver::Refused);

    // A window built afterwards hears its own events and nobody else's is called (ASan would see a dead one).
    palette = std::make_unique<TestPalette>(module);
    palette->Show();
    Window().Item(1).Click();
    EXPECT_EQ(palette->log, (std::vector<std::string>{"opened", "clicked 1"}));
    // Still 2: neither the new palette's opening nor the click reached a dead window.
    EXPECT_EQ(heardByDeadWindows, 2);
}

// Observers are called in the order they were attached. `first` has heard the click when the
// detacher removes `second`, whose turn is still to come, so the list of observers changes in the
// middle of a delivery.
TEST_F(DGObserver, ObserverDetachedByAnEarlierOneIsNotCalled) {
    ClickListener first;
    ClickListener second;
    DG::Button save(*palette, 1);
    struct Detacher : DG::ButtonItemObserver {
        DG::Button* button;
        DG::ItemObserver* victim;
        void ButtonClicked(const DG::ButtonClickEvent&) override { button->Detach(*victim); }
    } detacher;
    detacher.button = &save;
    detacher.victim = &second;
    save.Attach(first);
    save.Attach(detacher);
    save.Attach(second);

    Window().Item(1).Click();
    EXPECT_EQ(first.heard.size(), 1u);
    EXPECT_TRUE(second.heard.empty());
}

// The closer is attached before `later`, so the window is gone when the turn of `later` would
// come. The button object belongs to the test and outlives the window it refers to.
TEST_F(DGObserver, WindowDestroyedInItsOwnNotification) {
    struct Closer : DG::ButtonItemObserver {
        std::unique_ptr<TestPalette>* window;
        void ButtonClicked(const DG::ButtonClickEvent&) override { window->reset(); }
    } closer;
    // Points at the fixture's own pointer, so the reset leaves it null and TearDown has nothing to
    // delete a second time.
    closer.window = &palette;
    ClickListener later;
    DG::Button save(*palette, 1);
    save.Attach(closer);
    save.Attach(later);

    Window().Item(1).Click(); // ASan watches that nothing of the dead window is touched afterwards
    EXPECT_EQ(palette, nullptr);
    EXPECT_TRUE(later.heard.empty()) << "the items of a destroyed window notify nobody";
    EXPECT_TRUE(WindowRef::All().empty());
}

} // namespace
} // namespace DGTest
