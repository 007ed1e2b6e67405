// The palette and the last-used combination: a list that follows the project without needless work, the
// store from a row, the host's palette messages, the save into the last-used combination, and every way a
// failure is kept from reaching the host or the toolkit.
#include "AddOnTestSupport.hpp"
#include "FaultSweep.hpp"

#include <Bench/Utf8Path.hpp>
#include <DG/DG.hpp>
#include <RS/HostSide.hpp>
#include <TestNames.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using namespace AddOnTest;
using Bench::Operation;

namespace {

// The error handed to the injected faults. The tests look at how the add-on reacts to a failing
// call, not at this value.
constexpr GSErrCode Failure = -5;

// Brings a host to the state from which most palette tests start: "Entwurf" is current, the module
// is loaded, and the palette is filled by a refresh and opened from its menu. Row 2, "Entwurf", is
// then selected and is the last-used combination.
struct PaletteFixture {
    Office office = MakeOffice();
    // Optional because the host is constructed from the project, and the constructor body has to
    // make the draft current first. A plain member would be built before that body runs.
    std::optional<Bench::Host> host;

    explicit PaletteFixture(const std::filesystem::path& module = ModulePath()) {
        office.project.MakeCurrent(office.draft);
        host.emplace(office.project);
        host->Load(module);
        host->SendEvent(RefreshEvent);
        host->RunMenu(PaletteMenu);
    }
    // Once the fixture stands, tests edit and read the project here and use `office` for the
    // attribute indices it recorded.
    Bench::Project& Project() { return host->GetProject(); }
};

// What the list shows for the unedited office, in its order by name. Row numbers in the tests
// count from 1, so 2 is "Entwurf", and 0 means that no row is selected.
const std::vector<std::string> OfficeRows = {"Ausführung", "Entwurf", "Präsentation"};

// A refresh that finds the catalogue as it was does not touch the list: the user's selection and scroll
// position stay.
TEST(AddOnPalette, LeavesTheListAloneWhenNothingChanged) {
    PaletteFixture fixture;
    Bench::Host& host = *fixture.host;
    const DG::Driver::ItemRef list = Palette().List();
    // The scroll position is the trace that a rebuild would disturb. The selection is not checked
    // afterwards, because the tracking in the same event may set it anew.
    host.AsUser([&] {
        list.Select(3);
        list.ScrollTo(2);
    });
    // Filling the list in the fixture has used the same operations, and those calls must not enter
    // the counts below.
    list.ResetCallCounts();

    host.SendEvent(0x00000004); // refreshes, then tracks: the tracking alone selects

    // Comparing rows alone would not do: a list emptied and refilled with the same three names
    // would look equal, while the user's position in it would be lost.
    for (const char* operation : {"DeleteItem", "AppendItem", "SetTabItemText"}) {
        EXPECT_EQ(list.CallCount(operation), 0) << operation;
    }
    EXPECT_EQ(list.ScrollTop(), 2);
    EXPECT_EQ(list.Rows(), OfficeRows);
}

// Any change of names, indices or order rebuilds the list; the tracking that follows selects the last-used
// combination's row when it still finds it under its remembered name.
struct CatalogueChange {
    const char* change;
    std::function<void(PaletteFixture&)> edit;
    std::vector<std::string> rows;
    Int16 selected;
    bool rebuilt;
};

std::vector<CatalogueChange> CatalogueChanges() {
    return {
        {"another combination renamed",
         [](PaletteFixture& f) { f.Project().RenameCombination(f.office.presentation, "Abgabe"); },
         {"Abgabe", "Ausführung", "Entwurf"},
         3,
         true},
        {"the last-used combination renamed",
         [](PaletteFixture& f) { f.Project().RenameCombination(f.office.draft, "Vorentwurf"); },
         {"Ausführung", "Präsentation", "Vorentwurf"},
         0,
         true},
        {"one added",
         [](PaletteFixture& f) { f.Project().AddCombinationFromLayers("Bauantrag"); },
         {"Ausführung", "Bauantrag", "Entwurf", "Präsentation"},
         3,
         true},
        {"another combination renamed in its place",
         [](PaletteFixture& f) { f.Project().RenameCombination(f.office.presentation, "Plan"); },
         {"Ausführung", "Entwurf", "Plan"},
         2,
         true},
        {"one deleted",
         [](PaletteFixture& f) { f.Project().DeleteCombination(f.office.execution); },
         {"Entwurf", "Präsentation"},
         1,
         true},
        {"new layer states only",
         [](PaletteFixture& f) { f.Project().SetCombinationStates(f.office.execution, {}); }, OfficeRows, 2,
         false},
    };
}

class AddOnPaletteRefresh : public testing::TestWithParam<CatalogueChange> {};

TEST_P(AddOnPaletteRefresh, RebuildsTheListWhenTheCatalogueChanged) {
    const CatalogueChange& c = GetParam();
    PaletteFixture fixture;
    Bench::Host& host = *fixture.host;
    const DG::Driver::ItemRef list = Palette().List();
    ASSERT_EQ(list.Selected(), 2);
    list.ResetCallCounts();
    c.edit(fixture);

    host.SendEvent(RefreshEvent);

    EXPECT_EQ(list.Rows(), c.rows);
    EXPECT_EQ(list.Selected(), c.selected);
    EXPECT_EQ(list.CallCount("DeleteItem"), c.rebuilt ? 1 : 0);
    EXPECT_EQ(list.CallCount("AppendItem"), c.rebuilt ? static_cast<int>(c.rows.size()) : 0);
}

INSTANTIATE_TEST_SUITE_P(, AddOnPaletteRefresh, testing::ValuesIn(CatalogueChanges()),
                         TestNames::ByMember<&CatalogueChange::change>());

// The toolkit runs out of memory at the k-th row the palette appends in a rebuild: rather than a list that
// stores into the wrong combination, it is left with no row and no copy, and the next refresh fills it.
class AddOnPaletteFailedRow : public testing::TestWithParam<UInt64> {};

TEST_P(AddOnPaletteFailedRow, LeavesNoRowsAndTheNextRefreshFillsTheList) {
    PaletteFixture fixture;
    Bench::Host& host = *fixture.host;
    fixture.Project().AddCombinationFromLayers("Bauantrag");
    DG::Driver::FailNthAppendItem(GetParam());

    host.SendEvent(RefreshEvent);

    DG::Driver::FailNthAppendItem(0);
    EXPECT_TRUE(Palette().List().Rows().empty());
    host.SendEvent(RefreshEvent);
    EXPECT_EQ(Palette().List().Rows(),
              (std::vector<std::string>{"Ausführung", "Bauantrag", "Entwurf", "Präsentation"}));
    EXPECT_EQ(Palette().List().Selected(), 3);
    EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("");
}

INSTANTIATE_TEST_SUITE_P(, AddOnPaletteFailedRow, testing::Values(UInt64{1}, UInt64{2}, UInt64{4}),
                         [](const testing::TestParamInfo<UInt64>& info) {
                             return "row_" + std::to_string(info.param);
                         });

struct PaletteStore {
    const char* name;
    Int16 row;
    std::function<void(Bench::Host&)> arrange;
    std::vector<Int16> alerts;
    const char* written; // the combination whose states change, or null
};

std::vector<PaletteStore> PaletteStores() {
    const auto nothing = [](Bench::Host&) {};
    return {
        {"first row", 1, nothing, {}, "Ausführung"},
        {"last row", 3, nothing, {}, "Präsentation"},
        {"nothing selected",
         0,
         [](Bench::Host& host) {
             // The last-used combination's row can no longer be found under its remembered name.
             host.GetProject().RenameCombination(
                 host.GetProject().FindCombination(GS::UniString("Entwurf"))->index, "Vorentwurf");
             host.SendEvent(RefreshEvent);
         },
         {31018},
         nullptr},
        {"not reserved", 1, [](Bench::Host& host) { host.GetProject().SetShared(true); }, {31020}, nullptr},
        {"the write fails",
         1,
         [](Bench::Host& host) { host.FailNext(Operation::ModifyAttribute, Failure); },
         {31021},
         nullptr},
    };
}

class AddOnPaletteStore : public testing::TestWithParam<PaletteStore> {};

TEST_P(AddOnPaletteStore, StoresIntoTheCombinationOfTheSelectedRow) {
    const PaletteStore& c = GetParam();
    PaletteFixture fixture;
    Bench::Host& host = *fixture.host;
    host.GetProject().SetLayerFlags(fixture.office.furniture, API_LayerFlag_Hidden);
    c.arrange(host);
    const Bench::Project before = host.GetProject();
    const DG::Driver::ItemRef list = Palette().List();

    User user;
    host.AsUser([&] {
        if (c.row != 0)
            list.Select(c.row);
        Palette().ItemByText("Speichern").Click();
    });

    EXPECT_EQ(user.AlertIds(), c.alerts);
    EXPECT_EQ(list.Selected(), c.row) << "the selection stays";
    for (const Bench::LayerCombination& combination : before.Combinations()) {
        Bench::LayerCombination expected = combination;
        if (c.written != nullptr && combination.name == GS::UniString(c.written))
            expected.states = StatesNow(before);
        EXPECT_TRUE(SameCombination(CombinationNamed(host, combination.name.ToUtf8().c_str()), expected))
            << combination.name.ToUtf8();
    }
    const API_AttributeIndex expectedCurrent = c.written != nullptr
                                                   ? before.FindCombination(GS::UniString(c.written))->index
                                                   : before.CurrentCombination();
    EXPECT_EQ(host.GetProject().CurrentCombination(), expectedCurrent);
}

INSTANTIATE_TEST_SUITE_P(, AddOnPaletteStore, testing::ValuesIn(PaletteStores()),
                         TestNames::ByMember<&PaletteStore::name>());

TEST(AddOnPalette, ListsANewCombinationOnlyAfterTheNextRefresh) {
    PaletteFixture fixture;
    Bench::Host& host = *fixture.host;

    User user;
    // The answers are queued before the click, because the name dialog opens and closes within it:
    // the name is typed into item 4, then OK is pressed.
    user.Then([] { Front().Item(4).TypeText("Bauantrag"); }).Click("OK");
    host.AsUser([] { Palette().ItemByText("Neu...").Click(); });

    EXPECT_TRUE(user.Alerts().empty());
    ASSERT_NE(host.GetProject().FindCombination(GS::UniString("Bauantrag")), nullptr);
    // The project already holds the new combination, but creating one does not refresh the
    // palette: the three rows and the selection of row 2 stand until an event arrives.
    EXPECT_EQ(Palette().List().Rows(), OfficeRows);
    EXPECT_EQ(Palette().List().Selected(), 2);

    // Sent without a refresh to separate the two steps. Tracking takes over "Bauantrag" as last
    // used but adds no row, so the selection falls to 0; the refresh after it adds the row between
    // "Ausführung" and "Entwurf" and selects it as row 2.
    host.SendEvent(TrackEvent);
    EXPECT_EQ(Palette().List().Selected(), 0) << "the new current combination has no row yet";
    host.SendEvent(RefreshEvent);
    EXPECT_EQ(Palette().List().Rows(),
              (std::vector<std::string>{"Ausführung", "Bauantrag", "Entwurf", "Präsentation"}));
    EXPECT_EQ(Palette().List().Selected(), 2);
}

TEST(AddOnPalette, ADoubleClickMakesTheRowsCombinationCurrentAndNothingElse) {
    PaletteFixture fixture;
    Bench::Host& host = *fixture.host;
    // Kept for comparison, to show that the double click stores no layer states into the last-used
    // combination.
    const Bench::LayerCombination draft = CombinationNamed(host, "Entwurf");

    host.AsUser([] { Palette().List().DoubleClick(3); });

    EXPECT_EQ(host.GetProject().CurrentCombination(), fixture.office.presentation);
    EXPECT_TRUE(SameCombination(CombinationNamed(host, "Entwurf"), draft));
    EXPECT_EQ(Palette().List().Rows(), OfficeRows);
    User user;
    // The save command stores into the last-used combination and makes it current, so it reveals
    // which one the add-on remembers. After the double click on row 3 that is still "Entwurf", not
    // "Präsentation".
    host.RunMenu(SaveMenu);
    EXPECT_TRUE(user.Alerts().empty());
    EXPECT_EQ(host.GetProject().CurrentCombination(), fixture.office.draft)
        << "the last-used combination follows only a tracking event";
}

// Making the combination current is all a double click does; when the host refuses, the current
// combination stays what it was, and the palette says nothing of it.
TEST(AddOnPalette, ADoubleClickTheHostRefusesChangesNothing) {
    PaletteFixture fixture;
    Bench::Host& host = *fixture.host;
    // Armed after the fixture has done its work, so that the refusal meets the double click and
    // not the setup.
    host.FailNext(Operation::SetCurrentLayerCombination, Failure);

    User user;
    host.AsUser([] { Palette().List().DoubleClick(3); });

    EXPECT_TRUE(user.Alerts().empty());
    EXPECT_EQ(host.GetProject().CurrentCombination(), fixture.office.draft);
    EXPECT_EQ(Palette().List().Rows(), OfficeRows);
    EXPECT_EQ(Palette().List().Selected(), 3) << "the double click selected the row; nothing else changed it";
    // An injected refusal does not count as a failure of the host, so this check asks whether
    // anything else went wrong on the way.
    EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("");
}

// The host's messages, in the orders in which it sends them.
struct MessageSequence {
    const char* name;
    bool shownBefore;
    std::vector<API_PaletteMessageID> messages;
    bool shownAfter;
    GSFlags menuFlags;
    bool itemsEnabled;
};

std::vector<MessageSequence> MessageSequences() {
    return {
        {"hide for a while, restore: visible", true, {2, 3}, true, 2, true},
        {"hide for a while, restore: hidden", false, {2, 3}, false, 0, true},
        {"hide and uncheck, restore", true, {1, 3}, true, 0, true},
        {"hide and uncheck", true, {1}, false, 0, true},
        {"show and check: hidden", false, {6}, true, 2, true},
        {"show and check: visible", true, {6}, true, 2, true},
        {"show, hide for a while, restore", false, {6, 2, 3}, true, 2, true},
        {"restore without a hide", false, {3}, false, 0, true},
        {"disable", true, {4}, true, 2, false},
        {"disable, enable", true, {4, 5}, true, 2, true},
        {"disable while hidden", false, {4}, false, 0, false},
        {"unknown message", true, {8, 0, -1}, true, 2, true},
    };
}

class AddOnPaletteMessages : public testing::TestWithParam<MessageSequence> {};

TEST_P(AddOnPaletteMessages, AnswersTheHostsMessages) {
    const MessageSequence& c = GetParam();
    Bench::Host host(MakeOffice().project);
    host.Load(ModulePath());
    host.SendEvent(RefreshEvent);
    if (c.shownBefore)
        host.RunMenu(PaletteMenu);

    for (const API_PaletteMessageID message : c.messages) {
        const Bench::PaletteMessageResult result = host.SendPaletteMessage(message);
        EXPECT_EQ(result.result, 0);
        EXPECT_FALSE(result.resultByteWritten) << message;
    }
    EXPECT_EQ(Palette().IsVisible(), c.shownAfter);
    EXPECT_EQ(host.FindMenu(PaletteMenu)->itemFlags, c.menuFlags);
    for (const DG::Driver::ItemRef& item : Palette().Items()) {
        EXPECT_EQ(item.IsEnabled(), c.itemsEnabled) << item.Number();
    }
    const Bench::PaletteMessageResult visibility = host.SendPaletteMessage(7);
    EXPECT_TRUE(visibility.resultByteWritten);
    EXPECT_EQ(visibility.resultByte, c.shownAfter ? 1 : 0);
    EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("");
}

INSTANTIATE_TEST_SUITE_P(, AddOnPaletteMessages, testing::ValuesIn(MessageSequences()),
                         TestNames::ByMember<&MessageSequence::name>());

TEST(AddOnPalette, AnyMessageCreatesThePaletteButOnlyForItsOwnReference) {
    Bench::Host host(MakeOffice().project);
    host.Load(ModulePath());
    const Int32 reference = host.ModelessWindows().at(0).referenceId;

    // The foreign message has to come first. Once the palette exists, nothing could show that this
    // message had not created it.
    const Bench::PaletteMessageResult foreign = host.SendPaletteMessage(7, std::nullopt, reference + 1);
    EXPECT_EQ(foreign.result, 0);
    EXPECT_FALSE(foreign.resultByteWritten);
    EXPECT_FALSE(Palette().Exists());

    // Even a mere question builds the palette, with its rows filled but hidden, hence a written
    // byte with the value 0.
    const Bench::PaletteMessageResult own = host.SendPaletteMessage(7);
    EXPECT_TRUE(own.resultByteWritten);
    EXPECT_EQ(own.resultByte, 0);
    ASSERT_TRUE(Palette().Exists());
    EXPECT_FALSE(Palette().IsVisible());
    EXPECT_EQ(Palette().List().Rows(), OfficeRows);
}

// The user's close does not undo the host's present: the host's resume shows the palette again, and the
// menu item stays unchecked as the close left it.
TEST(AddOnPalette, ClosedByTheUserAfterAPresentItComesBackAtAResumeUnchecked) {
    Bench::Host host(MakeOffice().project);
    host.Load(ModulePath());
    host.SendEvent(RefreshEvent);
    host.SendPaletteMessage(6);
    host.AsUser([] { Palette().Close(); });
    ASSERT_FALSE(Palette().IsVisible());
    ASSERT_EQ(host.FindMenu(PaletteMenu)->itemFlags, 0u);

    host.SendPaletteMessage(3);

    EXPECT_TRUE(Palette().IsVisible());
    EXPECT_EQ(host.FindMenu(PaletteMenu)->itemFlags, 0u);
    EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("");
}

// The host's resume and present bring up a hidden palette; one already on screen stays where it is among the
// windows, behind a palette the user brought up after it.
class AddOnPaletteShownAgain : public testing::TestWithParam<API_PaletteMessageID> {};

TEST_P(AddOnPaletteShownAgain, AVisiblePaletteKeepsItsPlaceAmongTheWindows) {
    Bench::Host host(MakeOffice().project);
    host.Load(ModulePath());
    host.SendEvent(RefreshEvent);
    host.SendPaletteMessage(6); // shown, and to be shown again after a hide for a while
    const DG::Driver::WindowRef ours = Palette();
    const GSResModule resources = RSOpenResourceFile(Bench::Utf8(ModulePath()).c_str());
    ASSERT_NE(resources, InvalidResModule);
    {
        DG::Palette another(resources, PaletteId, resources,
                            GS::Guid("0F3C9A51-7D2E-4B86-A1C4-5E9B2D7F6A03"));
        another.Show();
        const DG::Driver::WindowRef theirs = DG::Driver::WindowRef::Front();
        ASSERT_NE(theirs.Serial(), ours.Serial());

        host.SendPaletteMessage(GetParam());

        EXPECT_TRUE(ours.IsVisible());
        EXPECT_EQ(DG::Driver::WindowRef::Front().Serial(), theirs.Serial())
            << "the later palette stays in front";
    }
    RSRemoveModuleImageCache(resources);
    EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("");
}

INSTANTIATE_TEST_SUITE_P(, AddOnPaletteShownAgain,
                         testing::Values(API_PaletteMessageID{3}, API_PaletteMessageID{6}),
                         [](const testing::TestParamInfo<API_PaletteMessageID>& info) {
                             return info.param == 3 ? "resume" : "present";
                         });

TEST(AddOnPalette, ClosedWhileVisibleItHidesAndKeepsItsState) {
    PaletteFixture fixture;
    Bench::Host& host = *fixture.host;

    host.AsUser([] { Palette().Close(); });
    EXPECT_FALSE(Palette().IsVisible());
    EXPECT_EQ(host.FindMenu(PaletteMenu)->itemFlags, 0u);

    // No event is sent between closing and reopening, so the rows, the selection of row 2 and the
    // check mark must come back through the menu command alone.
    host.RunMenu(PaletteMenu);
    EXPECT_TRUE(Palette().IsVisible());
    EXPECT_EQ(host.FindMenu(PaletteMenu)->itemFlags, 2u);
    EXPECT_EQ(Palette().List().Rows(), OfficeRows);
    EXPECT_EQ(Palette().List().Selected(), 2);
    // With no combination current, the save can reach "Entwurf" only through the last-used
    // combination, which closing the palette must not forget.
    host.GetProject().MakeCurrent(0);
    User user;
    host.RunMenu(SaveMenu);
    EXPECT_TRUE(user.Alerts().empty());
    EXPECT_EQ(host.GetProject().CurrentCombination(), fixture.office.draft);
}

// ---------------------------------------------------------------------------------------------------------
// The last-used combination

// How the host answers the question for the current combination at a step's event.
enum class Query { Answers, Fails, FailsAfterAnswering };
struct Step {
    const char* current; // the combination made current before the event; "" for none; null to keep
    API_NotifyEventID event;
    Query query = Query::Answers;
};

// What the save into the last-used combination finds after a sequence of events and current combinations.
struct TrackingSequence {
    const char* name;
    std::vector<Step> steps;
    const char* storedInto; // null: alert 31013
};

std::vector<TrackingSequence> TrackingSequences() {
    return {
        {"before any tracking", {}, nullptr},
        {"an event that does not track", {{"Entwurf", 0x00000020}}, nullptr},
        {"after A", {{"Entwurf", TrackEvent}}, "Entwurf"},
        {"after A then B", {{"Entwurf", TrackEvent}, {"Ausführung", 0x00040000}}, "Ausführung"},
        {"after A then none", {{"Entwurf", TrackEvent}, {"", TrackEvent}}, "Entwurf"},
        {"after A then forgotten", {{"Entwurf", TrackEvent}, {nullptr, ForgetEvent}}, nullptr},
        {"forgotten, then a refreshing event tracks",
         {{"Entwurf", ForgetEvent}, {nullptr, 0x00000001}},
         "Entwurf"},
        {"after A, forgotten by quitting", {{"Entwurf", TrackEvent}, {nullptr, 0x00000020}}, nullptr},
        // The host cannot say which combination is current: the add-on no longer knows the last-used one.
        {"after A, B current but the host fails to say so",
         {{"Entwurf", TrackEvent}, {"Ausführung", TrackEvent, Query::Fails}},
         nullptr},
        {"after A, the host fails to say that none is current",
         {{"Entwurf", TrackEvent}, {"", 0x00040000, Query::Fails}},
         nullptr},
        {"after A, forgotten by a failed question, then B", // a later answer is taken as ever
         {{"Entwurf", TrackEvent}, {"", TrackEvent, Query::Fails}, {"Ausführung", TrackEvent}},
         "Ausführung"},
        {"after A, the host names B and fails all the same", // an index it wrote is taken over
         {{"Entwurf", TrackEvent}, {"Ausführung", TrackEvent, Query::FailsAfterAnswering}},
         "Ausführung"},
    };
}

class AddOnLastUsedTracking : public testing::TestWithParam<TrackingSequence> {};

TEST_P(AddOnLastUsedTracking, FollowsTheTrackingEvents) {
    const TrackingSequence& c = GetParam();
    Bench::Host host(MakeOffice().project);
    host.Load(ModulePath());
    for (const Step& step : c.steps) {
        if (step.current != nullptr) {
            const Bench::LayerCombination* combination =
                host.GetProject().FindCombination(GS::UniString(step.current));
            host.GetProject().MakeCurrent(combination != nullptr ? combination->index : 0);
        }
        if (step.query != Query::Answers) {
            Bench::FaultRule rule;
            rule.codes = {Failure};
            rule.effect =
                step.query == Query::Fails ? Bench::FaultEffect::NoWork : Bench::FaultEffect::DoesItsWork;
            host.ArmFault(Operation::GetCurrentLayerCombination, rule);
        }
        host.SendEvent(step.event);
    }
    host.GetProject().MakeCurrent(0);
    host.GetProject().SetLayerFlags(host.GetProject().Layers()[1].index, API_LayerFlag_Hidden);
    const Bench::Project before = host.GetProject();

    User user;
    host.RunMenu(SaveMenu);

    if (c.storedInto == nullptr) {
        EXPECT_EQ(user.AlertIds(), std::vector<Int16>{31013});
        EXPECT_EQ(host.GetProject().CurrentCombination(), 0);
    } else {
        EXPECT_TRUE(user.Alerts().empty());
        EXPECT_EQ(host.GetProject().CurrentCombination(),
                  before.FindCombination(GS::UniString(c.storedInto))->index);
    }
    for (const Bench::LayerCombination& combination : before.Combinations()) {
        Bench::LayerCombination expected = combination;
        if (c.storedInto != nullptr && combination.name == GS::UniString(c.storedInto))
            expected.states = StatesNow(before);
        EXPECT_TRUE(SameCombination(CombinationNamed(host, combination.name.ToUtf8().c_str()), expected))
            << combination.name.ToUtf8();
    }
}

INSTANTIATE_TEST_SUITE_P(, AddOnLastUsedTracking, testing::ValuesIn(TrackingSequences()),
                         TestNames::ByMember<&TrackingSequence::name>());

// When the host cannot say which combination is current, the palette forgets the last-used one as a closed
// project does: its row loses the selection, though the list stays.
TEST(AddOnLastUsed, IsForgottenWhenTheHostCannotSayWhichIsCurrent) {
    PaletteFixture fixture;
    Bench::Host& host = *fixture.host;
    const DG::Driver::ItemRef list = Palette().List();
    ASSERT_EQ(list.Selected(), 2);
    // Tells the outcomes apart: a tracking that worked would select row 1, one that was ignored
    // would leave row 2, and only forgetting gives 0.
    host.GetProject().MakeCurrent(fixture.office.execution);
    host.FailNext(Operation::GetCurrentLayerCombination, Failure);

    host.SendEvent(TrackEvent);

    EXPECT_EQ(list.Selected(), 0);
    EXPECT_EQ(list.Rows(), OfficeRows);
    // Read before the save, so that the comparison shows that a save ending in the alert has
    // stored nothing.
    const Bench::LayerCombination draft = CombinationNamed(host, "Entwurf");
    User user;
    host.RunMenu(SaveMenu);
    EXPECT_EQ(user.AlertIds(), std::vector<Int16>{31013});
    EXPECT_TRUE(SameCombination(CombinationNamed(host, "Entwurf"), draft));
    EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("");
}

// The palette selects the last-used combination's row at every tracking, replacing the user's selection.
TEST(AddOnLastUsed, SelectsItsRowAtEveryTracking) {
    PaletteFixture fixture;
    Bench::Host& host = *fixture.host;
    const DG::Driver::ItemRef list = Palette().List();
    host.AsUser([&] { list.Select(3); });
    // Marks the present end of the transcript, so that the counts below leave out the calls made
    // while the fixture was built.
    const std::size_t from = host.GetTranscript().Size();

    host.SendEvent(0x00040000);
    EXPECT_EQ(list.Selected(), 2);
    EXPECT_EQ(CountCalls(host, Operation::GetAttribute, from), 0u)
        << "the same index: the name is not read again";

    host.SendEvent(ForgetEvent);
    EXPECT_TRUE(list.Rows().empty());
    // Two events have been sent since the mark, but one question was asked: the tracking event
    // asks which combination is current, the forgetting event empties the list without asking.
    EXPECT_EQ(CountCalls(host, Operation::GetCurrentLayerCombination, from), 1u);
}

// A name that cannot be read ends the tracking before it reaches the list: the row selected stays selected.
TEST(AddOnLastUsed, AFailedNameReadLeavesTheSelectionAlone) {
    PaletteFixture fixture;
    Bench::Host& host = *fixture.host;
    ASSERT_EQ(Palette().List().Selected(), 2);
    host.GetProject().MakeCurrent(fixture.office.execution);
    host.FailNext(Operation::GetAttribute, Failure);

    host.SendEvent(TrackEvent);

    EXPECT_EQ(Palette().List().Selected(), 2);
    EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("");
}

// Forgotten, the last-used combination matches no row: when the name of the one current next cannot be read,
// its index is taken over without a name, and no later tracking of that index selects a row.
TEST(AddOnLastUsed, AfterAResetAnIndexTakenOverWithoutItsNameSelectsNoRow) {
    PaletteFixture fixture;
    Bench::Host& host = *fixture.host;
    host.SendEvent(ForgetEvent);
    host.FailNext(Operation::GetAttribute, Failure);
    host.SendEvent(RefreshEvent); // the list comes back; "Entwurf" is current, its name is not read

    host.SendEvent(TrackEvent); // the same index: its name is not read again

    EXPECT_EQ(Palette().List().Rows(), OfficeRows);
    EXPECT_EQ(Palette().List().Selected(), 0);
    EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("");
}

// ---------------------------------------------------------------------------------------------------------
// Failures kept inside the add-on

// Each fault that makes an operation throw, met where it throws: a command the user started ends with the
// general error alert, a reaction to the host ends silently, and in both cases the add-on goes on working.
struct ContainedFailure {
    const char* fault;
    std::filesystem::path module;
    std::function<void(Bench::Host&)> act;
    std::vector<Int16> alerts;
};

std::vector<ContainedFailure> ContainedFailures() {
    const auto failingEnumeration = [](const std::function<void(Bench::Host&)>& then) {
        return [then](Bench::Host& host) {
            host.FailNext(Operation::EnumerateAttributes, Failure);
            then(host);
            EXPECT_FALSE(Palette().Exists()) << "a failed construction leaves no palette";
        };
    };
    return {
        {"a failing enumeration creating the palette from an event",
         ModulePath(),
         failingEnumeration([](Bench::Host& host) { host.SendEvent(RefreshEvent); }),
         {}},
        {"a failing enumeration creating the palette from the palette command",
         ModulePath(),
         failingEnumeration([](Bench::Host& host) { host.RunMenu(PaletteMenu); }),
         {31014}},
        {"a failing enumeration creating the palette from the save command",
         ModulePath(),
         failingEnumeration([](Bench::Host& host) { host.RunMenu(SaveMenu); }),
         {31014}},
        {"a failing enumeration creating the palette from a message",
         ModulePath(),
         failingEnumeration([](Bench::Host& host) { host.SendPaletteMessage(6); }),
         {}},
        {"a failing enumeration refreshing the palette",
         ModulePath(),
         [](Bench::Host& host) {
             host.SendEvent(RefreshEvent);
             host.GetProject().AddCombinationFromLayers("Bauantrag");
             host.FailNext(Operation::EnumerateAttributes, Failure);
             host.SendEvent(RefreshEvent);
             EXPECT_EQ(Palette().List().Rows(), OfficeRows) << "the list keeps what it had";
         },
         {}},
        {"a failing name read while tracking",
         ModulePath(),
         [](Bench::Host& host) {
             host.SendEvent(RefreshEvent);
             const API_AttributeIndex draft =
                 host.GetProject().FindCombination(GS::UniString("Entwurf"))->index;
             host.GetProject().MakeCurrent(draft);
             host.FailNext(Operation::GetAttribute, Failure);
             host.SendEvent(TrackEvent);
             EXPECT_EQ(Palette().List().Selected(), 0) << "no row is selected after the failed read";
             host.GetProject().MakeCurrent(0);
             host.RunMenu(SaveMenu);
             EXPECT_EQ(host.GetProject().CurrentCombination(), draft)
                 << "the index was taken over all the same";
         },
         {}},
        {"a missing name dialog",
         ModuleWithoutDialogs(),
         [](Bench::Host& host) {
             host.RunMenu(PaletteMenu);
             host.AsUser([] { Palette().ItemByText("Neu...").Click(); });
         },
         {31014}},
        {"a missing palette, from the palette command",
         ModuleWithoutPalette(),
         [](Bench::Host& host) { host.RunMenu(PaletteMenu); },
         {31014}},
        {"a missing palette, from events and messages",
         ModuleWithoutPalette(),
         [](Bench::Host& host) {
             host.SendEvent(RefreshEvent);
             host.SendEvent(ForgetEvent);
             host.SendPaletteMessage(6);
             EXPECT_EQ(host.FindMenu(PaletteMenu)->itemFlags, 0u) << "no reaction without a palette";
             const Bench::PaletteMessageResult visibility = host.SendPaletteMessage(7);
             EXPECT_TRUE(visibility.resultByteWritten);
             EXPECT_EQ(visibility.resultByte, 0) << "a palette that could not be built is not visible";
         },
         {}},
    };
}

class AddOnBoundary : public testing::TestWithParam<ContainedFailure> {};

TEST_P(AddOnBoundary, ContainEveryFailure) {
    const ContainedFailure& c = GetParam();
    Bench::Host host(MakeOffice().project);
    host.Load(c.module);

    User user;
    c.act(host);
    EXPECT_EQ(user.AlertIds(), c.alerts);
    EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("");

    host.FailNthAllocation(0);
    host.ClearFaults();
    host.SendEvent(RefreshEvent);
    if (c.module == ModulePath()) {
        EXPECT_EQ(Palette().List().Rows().size(), host.GetProject().Combinations().size());
    }
    EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("");
}

INSTANTIATE_TEST_SUITE_P(, AddOnBoundary, testing::ValuesIn(ContainedFailures()),
                         TestNames::ByMember<&ContainedFailure::fault>());

// While the palette cannot be built, every event, message and command fails on its own, and the palette
// that is built once the host can list the combinations again is whole.
TEST(AddOnBoundaries, APaletteThatFailedToBuildIsBuiltLater) {
    Office office = MakeOffice();
    // Makes "Ausführung" current, so the palette that is finally built must select row 1.
    office.project.MakeCurrent(office.execution);
    Bench::Host host(office.project);
    host.Load(ModulePath());
    // Stays in force until ClearFaults, so every attempt below to build the palette fails anew and
    // not just the first.
    host.FailAlways(Operation::EnumerateAttributes, Failure);

    User user;
    for (const API_NotifyEventID event : {0x1u, 0x2u, 0x4u, 0x20u, 0x40u, 0x80u, 0x40000u, 0x80000u})
        host.SendEvent(event);
    for (API_PaletteMessageID message = 1; message <= 7; ++message)
        host.SendPaletteMessage(message);
    host.RunMenu(PaletteMenu);
    host.RunMenu(SaveMenu);
    // The eight events and seven messages are silent; the two alerts belong to the two menu
    // commands, one each.
    EXPECT_EQ(user.AlertIds(), (std::vector<Int16>{31014, 31014}));
    EXPECT_FALSE(Palette().Exists());

    host.ClearFaults();
    // One refresh has to do everything the failed attempts left undone: build the palette, list
    // the rows and select the current combination.
    host.SendEvent(RefreshEvent);
    ASSERT_TRUE(Palette().Exists());
    EXPECT_EQ(Palette().List().Rows(), OfficeRows);
    EXPECT_EQ(Palette().List().Selected(), 1);
    host.RunMenu(PaletteMenu);
    EXPECT_TRUE(Palette().IsVisible());
    EXPECT_EQ(host.FindMenu(PaletteMenu)->itemFlags, 2u);
    EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("");
}

// Memory runs out at each allocation in turn, and each host call fails in turn, while the palette reacts: to
// a button, to a project event that rebuilds its list, to a message that creates it. Nothing escapes, and
// the list always shows one row per combination it holds.
struct SweptReaction {
    const char* reaction;
    std::function<void(Bench::Host&)> arrange;
    std::function<void(Bench::Host&, FaultSwitch&)> act;
};

std::vector<SweptReaction> SweptReactions() {
    return {
        {"the palette's store button",
         [](Bench::Host& host) {
             host.SendEvent(RefreshEvent);
             host.RunMenu(PaletteMenu);
         },
         [](Bench::Host& host, FaultSwitch& fault) {
             host.AsUser([&] {
                 Palette().List().Select(1);
                 fault.Arm();
                 Palette().ItemByText("Speichern").Click();
             });
         }},
        {"an event rebuilding the list",
         [](Bench::Host& host) {
             host.SendEvent(RefreshEvent);
             host.GetProject().AddCombinationFromLayers("Bauantrag");
         },
         [](Bench::Host& host, FaultSwitch& fault) {
             fault.Arm();
             host.SendEvent(RefreshEvent);
         }},
        {"a message creating the palette", [](Bench::Host&) {},
         [](Bench::Host& host, FaultSwitch& fault) {
             fault.Arm();
             host.SendPaletteMessage(6);
         }},
    };
}

class AddOnBoundarySweep : public testing::TestWithParam<SweptReaction> {};

TEST_P(AddOnBoundarySweep, ContainAFailureAtEveryAllocationAndHostCall) {
    const SweptReaction& c = GetParam();
    std::optional<User> user;
    std::optional<Bench::Host> world;
    RunUnderEveryFault({
        c.reaction,
        [&]() -> Bench::Host& {
            user.reset();
            world.reset();
            Bench::Host& host = world.emplace(MakeOffice().project);
            host.Load(ModulePath());
            c.arrange(host);
            user.emplace();
            return host;
        },
        c.act,
        [](Bench::Host& host, const InjectedFault&) {
            EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("");
            if (!Palette().Exists())
                return;
            host.SendEvent(TrackEvent);
            const std::vector<std::string> rows = Palette().List().Rows();
            for (const std::string& row : rows)
                EXPECT_NE(host.GetProject().FindCombination(GS::UniString(row.c_str())), nullptr) << row;
            const Int16 selected = Palette().List().Selected();
            const Bench::LayerCombination* current =
                host.GetProject().FindCombination(host.GetProject().CurrentCombination());
            if (selected > 0 && current != nullptr) {
                EXPECT_EQ(rows[static_cast<std::size_t>(selected - 1)], current->name.ToUtf8());
            }
        },
    });
}

INSTANTIATE_TEST_SUITE_P(, AddOnBoundarySweep, testing::ValuesIn(SweptReactions()),
                         TestNames::ByMember<&SweptReaction::reaction>());

} // namespace

// A list holds 32,767 rows at most. Of a longer catalogue both windows list the first ones by name, each row
// storing into the combination it shows, and say that not all are listed; a refresh that finds the catalogue
// unchanged leaves the list alone and says nothing.
namespace {

constexpr std::size_t Listable = 32767;

// Numbered combinations until the project holds five more than a list can.
void FillPastWhatAListHolds(Bench::Project& project) {
    const std::vector<Bench::LayerState> states = project.CurrentLayerStates();
    for (int number = 1; project.Combinations().size() < Listable + 5; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "Kombination %05d", number);
        project.AddCombination(GS::UniString(name), states);
    }
}

} // namespace

TEST(AddOnPalette, ACatalogueLongerThanAListCanHoldIsListedAsFarAsItGoesAndSaysSo) {
    static constexpr std::size_t listable = Listable;
    Office office = MakeOffice();
    FillPastWhatAListHolds(office.project);
    std::vector<GS::UniString> names;
    for (const Bench::LayerCombination& combination : office.project.Combinations())
        names.push_back(combination.name);
    std::sort(names.begin(), names.end());
    const std::string lastListed = names[listable - 1].ToUtf8();

    Bench::Host host(office.project);
    host.Load(ModulePath());
    User user;
    host.SendEvent(RefreshEvent);
    host.RunMenu(PaletteMenu);
    ASSERT_EQ(user.AlertIds(), (std::vector<Int16>{31022}));
    EXPECT_EQ(user.Alerts()[0].detailText,
              "Es werden die ersten 32767 von 32772 Ebenenkombinationen angezeigt.");
    const DG::Driver::ItemRef list = Palette().List();
    ASSERT_EQ(list.Rows().size(), listable);
    EXPECT_EQ(list.Rows().back(), lastListed);

    user.ForgetAlerts();
    host.SendEvent(RefreshEvent);
    EXPECT_TRUE(user.AlertIds().empty()) << "an unchanged catalogue says nothing again";
    host.AsUser([&] {
        list.Select(static_cast<Int16>(listable));
        Palette().ItemByText("Speichern").Click();
    });
    EXPECT_TRUE(user.AlertIds().empty());
    EXPECT_EQ(host.GetProject().FindCombination(host.GetProject().CurrentCombination())->name.ToUtf8(),
              lastListed);

    user.Then([&lastListed] {
        EXPECT_EQ(Front().List().Rows().size(), listable);
        EXPECT_EQ(Front().List().Rows().back(), lastListed);
    });
    user.Click("Abbrechen");
    host.RunMenu(DialogMenu);
    EXPECT_EQ(user.AlertIds(), (std::vector<Int16>{31022}));
    EXPECT_EQ(user.PendingActions(), 0u);

    // A rename that keeps the combination's place among the listed ones changes the catalogue all the same.
    const API_AttributeIndex renamed =
        host.GetProject().FindCombination(GS::UniString("Kombination 00100"))->index;
    host.GetProject().RenameCombination(renamed, "Kombination 00100a");
    host.SendEvent(RefreshEvent);
    const std::vector<std::string> rows = list.Rows();
    ASSERT_EQ(rows.size(), listable);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "Kombination 00100a"), 1);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "Kombination 00100"), 0);
    EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("");
}

// The palette built on a short catalogue meets a long one on a refresh: it tells how many rows it holds
// now, not how many it held before.
TEST(AddOnPalette, ARefreshThatOutgrowsTheListTellsTheRowsItNowHolds) {
    Bench::Host host(MakeOffice().project);
    host.Load(ModulePath());
    User user;
    host.SendEvent(RefreshEvent);
    ASSERT_LT(Palette().List().Rows().size(), Listable);

    FillPastWhatAListHolds(host.GetProject());
    host.SendEvent(RefreshEvent);
    ASSERT_EQ(user.AlertIds(), (std::vector<Int16>{31022}));
    EXPECT_EQ(user.Alerts()[0].detailText,
              "Es werden die ersten 32767 von 32772 Ebenenkombinationen angezeigt.");
    EXPECT_EQ(Palette().List().Rows().size(), Listable);
    EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("");
}
