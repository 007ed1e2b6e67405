// An exception that a module lets out of a notification is caught at the toolkit's edge, reported, and the
// toolkit carries on.
#include "DGTestSupport.hpp"

#include <TestNames.hpp>
#include <stdexcept>

namespace DGTest {
namespace {

using DG::Driver::WindowRef;

class DGNotificationFault : public ToolkitTest {};

// A palette whose every notification throws while `faulty` is set.
class FaultyPalette : public TestPalette {
public:
    using TestPalette::TestPalette;

    // Like its siblings, does the normal work of TestPalette first and throws afterwards, so the
    // log still records the notification.
    void PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted) override {
        TestPalette::PanelCloseRequested(ev, accepted);
        Fail();
    }
    void PanelOpened(const DG::PanelOpenEvent& ev) override {
        TestPalette::PanelOpened(ev);
        Fail();
    }
    void PanelResized(const DG::PanelResizeEvent& ev) override {
        TestPalette::PanelResized(ev);
        Fail();
    }
    void ButtonClicked(const DG::ButtonClickEvent& ev) override {
        TestPalette::ButtonClicked(ev);
        Fail();
    }
    void ListBoxDoubleClicked(const DG::ListBoxDoubleClickEvent& ev) override {
        TestPalette::ListBoxDoubleClicked(ev);
        Fail();
    }

    // True from the start, so that a palette which a case builds for itself already throws on its
    // first Show.
    bool faulty = true;
    bool throwUnknown = false;

private:
    // The single place that throws; the flags are read on each call, so a test can turn the fault
    // on and off while the palette lives.
    void Fail() const {
        if (!faulty)
            return;
        // An int carries no what(), so the report can name no reason and has to say that the type
        // is unknown.
        if (throwUnknown)
            throw 42;
        throw std::runtime_error("kaputt");
    }
};

// The trigger gets the module because the PanelOpened case has to build a window of its own.
struct FaultCase {
    const char* name;
    std::function<void(GSResModule)> trigger;
    bool throwUnknown;
    std::string failure;
    bool visibleAfter;
};

// The expected text names the notification and the window's id, then the exception's what() where
// it has one.
std::vector<FaultCase> FaultCases() {
    return {
        {"ButtonClicked", [](GSResModule) { WindowRef::Front().Item(1).Click(); }, false,
         "exception escaped from ButtonClicked of 31000: kaputt", true},
        {"ListBoxDoubleClicked", [](GSResModule) { WindowRef::Front().List().DoubleClick(1); }, false,
         "exception escaped from ListBoxDoubleClicked of 31000: kaputt", true},
        {"PanelResized", [](GSResModule) { WindowRef::Front().Resize(5, 5); }, false,
         "exception escaped from PanelResized of 31000: kaputt", true},
        {"PanelCloseRequested: the close is refused", [](GSResModule) { WindowRef::Front().Close(); }, false,
         "exception escaped from PanelCloseRequested of 31000: kaputt", true},
        {"PanelOpened",
         [](GSResModule module) {
             // PanelOpened comes with the first Show only, and the test's own palette has had that
             // already. This one has the same id, 31000, and is destroyed when the trigger
             // returns, before the checks.
             FaultyPalette fresh(module);
             fresh.Show();
         },
         false, "exception escaped from PanelOpened of 31000: kaputt", true},
        {"an exception of no standard type", [](GSResModule) { WindowRef::Front().Item(3).Click(); }, true,
         "exception escaped from ButtonClicked of 31000: an exception of unknown type", true},
    };
}

class DGNotificationFaultCase : public DGNotificationFault, public testing::WithParamInterface<FaultCase> {};

TEST_P(DGNotificationFaultCase, EscapingExceptionIsCaughtAndReported) {
    const FaultCase& c = GetParam();
    FaultyPalette palette(module);
    DG::SingleSelListBox list(palette, 2);
    FillRows(list, {"Erdgeschoss"});
    // The opening has to go through without a fault; from then on only the trigger's notification
    // may throw.
    palette.faulty = false;
    palette.Show();
    palette.faulty = true;
    palette.throwUnknown = c.throwUnknown;
    listener.failures.clear();

    c.trigger(module);

    // Compares the whole list: one escaped exception gives exactly one report.
    EXPECT_EQ(listener.failures, std::vector<std::string>{c.failure});
    // With the fault off, an ordinary click must be delivered again. The Show before it brings
    // this palette to the front, where the click is aimed.
    palette.faulty = false;
    palette.Show();
    EXPECT_EQ(palette.IsVisible(), c.visibleAfter);
    WindowRef::Front().Item(1).Click();
    EXPECT_EQ(palette.log.back(), "clicked 1") << "the toolkit carries on after the fault";
}

INSTANTIATE_TEST_SUITE_P(, DGNotificationFaultCase, testing::ValuesIn(FaultCases()),
                         TestNames::ByMember<&FaultCase::name>());

} // namespace
} // namespace DGTest
