// Writing the current layer states into a combination, and creating one, as the host sees it: every layer's
// state whole, the record as read, the first failing host call's code unchanged, and a project left as it
// was (or as far as it got) when a step fails.
#include "AddOnTestSupport.hpp"
#include "FaultSweep.hpp"

#include <TestNames.hpp>
#include <gtest/gtest.h>

using namespace AddOnTest;
using Bench::Operation;

namespace {

// The code the tests inject for an ordinary host failure. An alert that reports it shows "Fehler
// Code: -5", built by CodeText.
constexpr GSErrCode Failure = -5;

// Adds count layers named "Ebene 1", "Ebene 2" and so on; even numbers are hidden and each gets
// its own number as third argument, so that neighbours differ and a mixed-up state would show.
// With 60 that makes 30 hidden layers; with 0, the fixtures' default, nothing is added.
void AddLayers(Bench::Project& project, UInt32 count) {
    for (UInt32 i = 1; i <= count; ++i)
        project.AddLayer(GS::UniString(("Ebene " + std::to_string(i)).c_str()),
                         i % 2 == 0 ? API_LayerFlag_Hidden : 0, static_cast<Int32>(i));
}

// The office with "Entwurf" remembered as the last-used combination, no combination current any more, and
// "Möblierung" hidden since: a store into "Entwurf" now has something to write.
struct StoreFixture {
    Office office = MakeOffice();
    // Optional so that the host is built in the constructor body, after the further layers have
    // been added to the project.
    std::optional<Bench::Host> host;

    // Further layers make the layer table grow while it is filled.
    explicit StoreFixture(UInt32 furtherLayers = 0) {
        AddLayers(office.project, furtherLayers);
        host.emplace(office.project);
        host->Load(ModulePath());
        // The order from here on matters: "Entwurf" is tracked first, then the current combination
        // is cleared and the event sent, and the furniture layer is hidden last. Hidden any
        // earlier, it could already be part of what was remembered. The change goes through
        // GetProject(), since that is the project the add-on works on once the host exists.
        TrackAsLastUsed(*host, office.draft);
        host->GetProject().MakeCurrent(0);
        host->SendEvent(TrackEvent); // finds none current: "Entwurf" stays the last-used one
        host->GetProject().SetLayerFlags(office.furniture, API_LayerFlag_Hidden);
    }
};

// Builds the detail line expected in an alert for a failed host call; -5 gives "Fehler Code: -5".
std::string CodeText(GSErrCode code) {
    return "Fehler Code: " + std::to_string(code);
}

// One row of the store table. arrange runs on the finished fixture, just before the project is
// copied for comparison. written and madeCurrent are separate because a store writes first and
// then makes the combination current: when that last step fails, the row expects true and false.
// layerEnumerations is 0 where the read already failed.
struct StoreResult {
    const char* name;
    std::function<void(Bench::Host&, const Office&)> arrange;
    Int16 alert;             // 0: none
    std::string alertDetail; // "" when the alert has none
    bool written;
    bool madeCurrent;
    std::size_t layerEnumerations;
};

std::vector<StoreResult> StoreResults() {
    // The inner lambda takes operation and code by value, as it lives on in the table after
    // failNext has returned; references to the parameters would dangle.
    const auto failNext = [](Operation operation, GSErrCode code) {
        return [operation, code](Bench::Host& host, const Office&) { host.FailNext(operation, code); };
    };
    // The rows follow the store's path: read the combination, enumerate the layers, modify, make
    // current. A plain failure gives alert 31021 with the code as detail; a missing reservation
    // gives 31020 with a fixed sentence instead of a code.
    return {
        {"success", [](Bench::Host&, const Office&) {}, 0, "", true, true, 1},
        {"read fails", failNext(Operation::GetAttribute, Failure), 31021, CodeText(Failure), false, false, 0},
        {"read finds a deleted combination",
         [](Bench::Host& host, const Office& office) { host.GetProject().DeleteCombination(office.draft); },
         31021, CodeText(APIERR_BADINDEX), false, false, 0},
        {"layer enumeration fails", failNext(Operation::EnumerateAttributes, Failure), 31021,
         CodeText(Failure), false, false, 1},
        {"write refused as not reserved", failNext(Operation::ModifyAttribute, APIERR_NOTRESERVED), 31020,
         "Bitte reservieren Sie zuerst die Ebenenkombination im Teamwork und versuchen Sie es erneut.", false,
         false, 1},
        {"write fails", failNext(Operation::ModifyAttribute, Failure), 31021, CodeText(Failure), false, false,
         1},
        {"write not offered",
         [](Bench::Host& host, const Office&) { host.RemoveService(Operation::ModifyAttribute); }, 31021,
         CodeText(APIERR_MISSINGSERVICE), false, false, 1},
        {"make current fails", failNext(Operation::SetCurrentLayerCombination, Failure), 31021,
         CodeText(Failure), true, false, 1},
        {"shared project, not reserved",
         [](Bench::Host& host, const Office&) { host.GetProject().SetShared(true); }, 31020,
         "Bitte reservieren Sie zuerst die Ebenenkombination im Teamwork und versuchen Sie es erneut.", false,
         false, 1},
        {"shared project, reserved",
         [](Bench::Host& host, const Office& office) {
             // Sharing alone gives the refusal of the row above. With the combination also
             // reserved, the store has to go through as in an unshared project.
             host.GetProject().SetShared(true);
             host.GetProject().SetReserved(office.draft, true);
         },
         0, "", true, true, 1},
    };
}

class AddOnStoreResult : public testing::TestWithParam<StoreResult> {};

TEST_P(AddOnStoreResult, ReturnsTheFirstFailingHostCallAndLeavesTheProjectAsFarAsItGot) {
    const StoreResult& c = GetParam();
    StoreFixture fixture;
    Bench::Host& host = *fixture.host;
    // Arranging comes before the copy because some rows change the project itself, such as the one
    // that deletes "Entwurf"; those changes belong to the state the store starts from.
    c.arrange(host, fixture.office);
    const Bench::Project before = host.GetProject();
    const std::vector<Bench::LayerState> statesNow = StatesNow(before);
    // Marks the end of the transcript so far, so that calls made while the fixture was set up are
    // not counted as the store's.
    const std::size_t from = host.GetTranscript().Size();

    User user;
    // The menu command returns 0 in the failing rows too: a failed store reaches the user as an
    // alert, not the host as an error.
    EXPECT_EQ(host.RunMenu(SaveMenu), 0);

    if (c.alert == 0) {
        EXPECT_TRUE(user.Alerts().empty());
    } else {
        // An assertion rather than an expectation, since the next line reads the first alert and
        // must not run when there is none.
        ASSERT_EQ(user.AlertIds(), std::vector<Int16>{c.alert});
        EXPECT_EQ(user.Alerts()[0].detailText, c.alertDetail);
    }
    EXPECT_EQ(CountCalls(host, Operation::EnumerateAttributes, from, "type 1"), c.layerEnumerations);
    EXPECT_EQ(host.GetProject().Layers().size(), before.Layers().size());
    const Bench::LayerCombination* draftBefore = before.FindCombination(fixture.office.draft);
    const Bench::LayerCombination* draftAfter = host.GetProject().FindCombination(fixture.office.draft);
    // In the row that deletes the combination there is no earlier record to compare, so this block
    // is skipped.
    if (draftBefore != nullptr) {
        ASSERT_NE(draftAfter, nullptr);
        // Starting from a copy of the earlier record means that only the layer states are allowed
        // to change, and those only in rows that got as far as writing.
        Bench::LayerCombination expected = *draftBefore;
        if (c.written)
            expected.states = statesNow;
        EXPECT_TRUE(SameCombination(*draftAfter, expected));
    }
    // The fixture left no combination current, so a store that stops before its last step must
    // still show 0 here.
    EXPECT_EQ(host.GetProject().CurrentCombination(), c.madeCurrent ? fixture.office.draft : 0);
    // A store may touch nothing but its target: the other combinations have to be the same as
    // before, whether it worked or not.
    for (const Bench::LayerCombination& other : before.Combinations()) {
        if (other.index != fixture.office.draft) {
            EXPECT_TRUE(SameCombination(CombinationNamed(host, other.name.ToUtf8().c_str()), other));
        }
    }
    EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("");
}

// The test names come from each row's name field, so these must stay distinct: googletest does not
// accept two tests of the same name in one suite.
INSTANTIATE_TEST_SUITE_P(, AddOnStoreResult, testing::ValuesIn(StoreResults()),
                         TestNames::ByMember<&StoreResult::name>());

namespace {

// Stores into a combination that starts with no layer states and claims storedCount of them, then
// checks the written states one by one against literal values. It returns void because the ASSERT
// macros need that; a failed one leaves this helper only.
void StoreIntoCombinationWithCount(Int32 storedCount) {
    Office office = MakeOffice();
    Bench::LayerCombination existing;
    // Kept in existing, so that the checks below can tell whether the store wrote to this same
    // record.
    existing.index = office.project.NextCombinationIndex();
    existing.name = "Bestand";
    // Not zero, so that a store that resets the record's flags is noticed.
    existing.flags = 0x30;
    existing.layerCount = storedCount;
    office.project.InsertCombination(existing);
    // Made current before the host is built, so that the event below finds it and the save command
    // has it as its target.
    office.project.MakeCurrent(existing.index);
    Bench::Host host(office.project);
    host.Load(ModulePath());
    host.SendEvent(TrackEvent);
    // Changed after the event, so the states must be read from the layers at the time of the
    // store. Both flags together are the 0x0003 expected for this layer below.
    host.GetProject().SetLayerFlags(office.furniture, API_LayerFlag_Hidden | API_LayerFlag_Locked);

    User user;
    host.RunMenu(SaveMenu);

    EXPECT_TRUE(user.Alerts().empty());
    const Bench::LayerCombination stored = CombinationNamed(host, "Bestand");
    EXPECT_EQ(stored.index, existing.index);
    EXPECT_EQ(stored.flags, 0x30u);
    EXPECT_EQ(stored.layerCount, storedCount);
    struct Expected {
        API_AttributeIndex layer;
        UInt16 flags;
        Int32 group;
    };
    // Spelled out as numbers rather than computed by StatesNow, so this check does not depend on
    // that helper. 0x0104 and 0x8001 have bits beyond the low ones, which must survive the store.
    const Expected expected[] = {
        {office.walls, 0x0002, 2},
        {office.furniture, 0x0003, 1},
        {office.roof, 0x0104, 5},
        {office.helpers, 0x8001, 1},
    };
    // Looking up the four layers would not notice surplus entries; the size check does.
    ASSERT_EQ(stored.states.size(), std::size(expected));
    for (const Expected& layer : expected) {
        const API_LayerStat* state = stored.FindState(layer.layer);
        ASSERT_NE(state, nullptr) << layer.layer;
        EXPECT_EQ(state->flags, layer.flags) << layer.layer;
        EXPECT_EQ(state->filler, 0) << layer.layer;
        EXPECT_EQ(state->intersectionGroup, layer.group) << layer.layer;
    }
    EXPECT_EQ(host.GetProject().CurrentCombination(), existing.index);
}

} // namespace

// Every layer is written, whatever its flags, with its flag word's low 16 bits as they are (bits the add-on
// does not know of among them), a zero filler and the layer's own group. The record goes back as read: the
// name, the flags and the stored count stay what they were, even where the count differs from the layers or
// is one no project could have.
class AddOnStoreCount : public testing::TestWithParam<Int32> {};

TEST_P(AddOnStoreCount, WritesEveryLayersStateWholeAndTheRecordAsRead) {
    StoreIntoCombinationWithCount(GetParam());
}

// The project has four layers: 9 is too many, -5 is negative and 2147483647 is the largest Int32,
// where adding to the count or multiplying it would overflow.
INSTANTIATE_TEST_SUITE_P(, AddOnStoreCount, testing::Values(9, -5, 2147483647), TestNames::ByNumber());

// One enumeration and one write per store, however many layers; a project without layers writes an empty
// table and is no error.
class AddOnStoreLayerCount : public testing::TestWithParam<UInt32> {};

TEST_P(AddOnStoreLayerCount, WritesOneEntryPerLayerInOneCall) {
    const UInt32 layerCount = GetParam();
    Bench::Project project;
    for (UInt32 i = 0; i < layerCount; ++i) {
        // The three periods mix the flags: layer 0 has all three, layer 6 is hidden and locked,
        // layer 7 has none and layer 10 is hidden and wireframe. The group below runs from 0 to 6
        // and starts again, so layer 7 is back in group 0.
        const GSFlags flags = (i % 2 == 0 ? API_LayerFlag_Hidden : 0) |
                              (i % 3 == 0 ? API_LayerFlag_Locked : 0) |
                              (i % 5 == 0 ? API_LayerFlag_Wireframe : 0);
        project.AddLayer(GS::UniString(("Ebene " + std::to_string(i)).c_str()), flags,
                         static_cast<Int32>(i % 7));
    }
    // Starts with no states and a stored count of 0. That count is expected to be 0 still after
    // the store, even when 300 states have been written.
    const API_AttributeIndex target = project.AddCombination("Leer", {});
    project.MakeCurrent(target);
    // The project is moved into the host, so from here on it is read through GetProject() only.
    Bench::Host host(std::move(project));
    host.Load(ModulePath());
    host.SendEvent(TrackEvent);
    // Taken before the store, so the expected states come from the layers and not from what the
    // add-on wrote.
    const std::vector<Bench::LayerState> statesNow = StatesNow(host.GetProject());
    const std::size_t from = host.GetTranscript().Size();

    User user;
    host.RunMenu(SaveMenu);

    EXPECT_TRUE(user.Alerts().empty());
    EXPECT_EQ(CountCalls(host, Operation::EnumerateAttributes, from, "type 1"), 1u);
    EXPECT_EQ(CountCalls(host, Operation::ModifyAttribute, from), 1u);
    const Bench::LayerCombination stored = CombinationNamed(host, "Leer");
    EXPECT_EQ(stored.states.size(), layerCount);
    EXPECT_EQ(stored.layerCount, 0);
    // A copy of the stored record with the states replaced: the comparison can then fail only on
    // the states.
    Bench::LayerCombination expected = stored;
    expected.states = statesNow;
    EXPECT_TRUE(SameCombination(stored, expected));
}

INSTANTIATE_TEST_SUITE_P(, AddOnStoreLayerCount, testing::Values(0u, 1u, 300u), TestNames::ByNumber());

// Memory runs out at each allocation of a store in turn, and each of its host calls fails in turn: nothing
// crashes, nothing escapes to the host, and the combination holds either what it held or the whole new set of
// states. A store that did not finish is reported, a failing host call with its code; one that did is not.
TEST(AddOnStore, SurvivesAFailureAtEveryAllocationAndHostCall) {
    // Optionals, because each run of the sweep needs a fresh project, host and user; what one
    // fault left behind must not reach the next run.
    std::optional<User> user;
    std::optional<StoreFixture> fixture;
    Bench::LayerCombination before;
    Bench::LayerCombination stored;
    // The sweep takes a name, a step that builds the host, the step to be disturbed and a check
    // told which fault was injected.
    RunUnderEveryFault({
        "store",
        [&]() -> Bench::Host& {
            user.reset();
            fixture.reset();
            // With the office's own four layers this makes 64, enough for the table to grow while
            // it is filled, which adds allocations that can fail.
            fixture.emplace(60);
            before = CombinationNamed(*fixture->host, "Entwurf");
            stored = before;
            // The second permitted outcome: the same record with the states the layers have now.
            // Anything between before and stored is a partial write and fails the check.
            stored.states = StatesNow(fixture->host->GetProject());
            user.emplace();
            return *fixture->host;
        },
        [](Bench::Host& host, FaultSwitch& fault) {
            // Armed only now, so that faults fall into the store and not into the set-up.
            fault.Arm();
            host.RunMenu(SaveMenu);
        },
        [&](Bench::Host& host, const InjectedFault& fault) {
            const Bench::LayerCombination after = CombinationNamed(host, "Entwurf");
            const bool written = SameCombination(after, stored);
            EXPECT_TRUE(written || SameCombination(after, before));
            // Written alone is not finished. If making it current fails, the new states are in
            // place and the user must still get an alert.
            const bool finished = written && host.GetProject().CurrentCombination() == fixture->office.draft;
            // The two sides must differ: a finished store needs an empty alert list, an unfinished
            // one a list that is not empty.
            EXPECT_NE(user->Alerts().empty(), !finished) << "the user is told exactly when it did not finish";
            // Only a failing host call has a code to show, so the exact alert is checked for that
            // kind alone; for a failed allocation the check above asks just for some alert.
            if (fault.kind == InjectedFault::Kind::HostCall && fault.hit) {
                ASSERT_EQ(user->AlertIds(), std::vector<Int16>{31021});
                EXPECT_EQ(user->Alerts()[0].detailText, CodeText(Failure));
            }
            // The injected fault was not reached in this run, so nothing disturbed the store and
            // it must have completed.
            if (!fault.hit) {
                EXPECT_TRUE(finished);
            }
            EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("");
        },
    });
}

// The same through the layer manager dialog, whose store runs as its close is asked: a store that did not
// finish, whatever failed in it, leaves the dialog open with the user's row selected, and the user is told.
TEST(AddOnStore, FromTheDialogKeepsItOpenAtAFailureAtEveryAllocationAndHostCall) {
    std::optional<User> user;
    std::optional<StoreFixture> fixture;
    std::optional<Int16> selectedAfter; // the row the dialog shows selected when it waits again
    std::size_t from = 0;
    RunUnderEveryFault({
        "dialog store",
        [&]() -> Bench::Host& {
            user.reset();
            fixture.reset();
            fixture.emplace(60);
            // Cleared so that the row seen in an earlier run cannot satisfy this run's check.
            selectedAfter.reset();
            user.emplace();
            user->TolerateOutOfMemory();
            return *fixture->host;
        },
        [&](Bench::Host& host, FaultSwitch& fault) {
            // The actions are queued before the menu command opens the dialog and are carried out
            // as it waits for input. The last one runs only if the dialog waits again after
            // "Speichern"; when the store worked, it has closed and selectedAfter stays empty.
            user->Then([&] {
                    Front().List().Select(2); // "Entwurf"
                    // Taken after the row is selected, so that the check finds only calls made
                    // from the click on "Speichern" onwards.
                    from = host.GetTranscript().Size();
                    fault.Arm();
                })
                .Click("Speichern")
                .Then([&] {
                    // Disarmed first, so that reading the selection and cancelling are not hit by
                    // a fault meant for the store.
                    fault.Disarm();
                    selectedAfter = Front().List().Selected();
                    Front().ItemByText("Abbrechen").Click();
                });
            host.RunMenu(DialogMenu);
        },
        [&](Bench::Host& host, const InjectedFault& fault) {
            // Reading the combination is the store's first host call. A fault that strikes before
            // it has to leave the dialog open, but an alert is not demanded.
            const bool started = CountCalls(host, Operation::GetAttribute, from, "type 6") > 0;
            // Making the combination current is the last step and the fixture left none current,
            // so this alone shows that the store ran to its end.
            const bool finished = host.GetProject().CurrentCombination() == fixture->office.draft;
            if (!finished) {
                EXPECT_EQ(selectedAfter, std::optional<Int16>(2))
                    << "the dialog stays open with the row selected";
            }
            if (started && !finished) {
                EXPECT_FALSE(user->Alerts().empty()) << "a store that did not finish is reported";
            }
            if (!fault.hit) {
                EXPECT_TRUE(finished);
            }
            // Closed on both paths: by the store when it finished, otherwise by "Abbrechen".
            EXPECT_FALSE(WindowExists(LayerManagerId));
            EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("");
        },
    });
}

// ---------------------------------------------------------------------------------------------------------
// Creating, through the palette's "Neu..." and the name dialog.

void ClickNewInPalette(Bench::Host& host) {
    if (!Palette().Exists() || !Palette().IsVisible())
        host.RunMenu(PaletteMenu);
    host.AsUser([] { Palette().ItemByText("Neu...").Click(); });
}

// Keeps "Entwurf" current, so that a failed create can be seen to leave the current combination
// alone.
struct CreateFixture {
    Office office = MakeOffice();
    std::optional<Bench::Host> host;

    explicit CreateFixture(UInt32 furtherLayers = 0) {
        AddLayers(office.project, furtherLayers);
        office.project.MakeCurrent(office.draft);
        host.emplace(office.project);
        host->Load(ModulePath());
        // Changed after "Entwurf" was made current, so the layers no longer match its states and a
        // create that copied them from there would be noticed.
        host->GetProject().SetLayerGroup(office.walls, 7);
    }
};

// One row of the create table. typed goes into the name field as it stands, blanks included.
// createCalls tells a create that was refused (1) from one that was not reached (0), and created
// without madeCurrent is the case where only the last step failed.
struct CreateResult {
    const char* name;
    const char* typed;
    std::function<void(Bench::Host&)> arrange;
    Int16 alert;
    std::string alertDetail;
    std::size_t createCalls;
    bool created;
    bool madeCurrent;
};

std::vector<CreateResult> CreateResults() {
    const auto failNext = [](Operation operation, GSErrCode code) {
        return [operation, code](Bench::Host& host) { host.FailNext(operation, code); };
    };
    const auto nothing = [](Bench::Host&) {};
    // A name in use is found by the host's refusal, hence one create call in those rows. It gives
    // alert 31016, other failures 31017 with their code. A missing reservation counts as one of
    // these others here, while a store has its own alert for it.
    return {
        {"success", "Werkplanung", nothing, 0, "", 1, true, true},
        {"success with blanks", "  Werkplanung 2 ", nothing, 0, "", 1, true, true},
        {"a single blank is a name", " ", nothing, 0, "", 1, true, true},
        {"name in use", "Entwurf", nothing, 31016, "Bitte wählen Sie einen anderen Namen.", 1, false, false},
        {"name in use in other case", "ENTWURF", nothing, 31016, "Bitte wählen Sie einen anderen Namen.", 1,
         false, false},
        {"layer enumeration fails", "Werkplanung", failNext(Operation::EnumerateAttributes, Failure), 31017,
         CodeText(Failure), 0, false, false},
        {"create refused as name in use", "Werkplanung",
         failNext(Operation::CreateAttribute, APIERR_NAMEINUSE), 31016,
         "Bitte wählen Sie einen anderen Namen.", 1, false, false},
        {"not reserved is no special case", "Werkplanung",
         failNext(Operation::CreateAttribute, APIERR_NOTRESERVED), 31017, CodeText(APIERR_NOTRESERVED), 1,
         false, false},
        {"make current fails", "Werkplanung", failNext(Operation::SetCurrentLayerCombination, Failure), 31017,
         CodeText(Failure), 1, true, false},
    };
}

class AddOnCreateResult : public testing::TestWithParam<CreateResult> {};

TEST_P(AddOnCreateResult, ReturnsTheFirstFailingHostCallAndCreatesNothingUnlessTheCreateWorked) {
    const CreateResult& c = GetParam();
    CreateFixture fixture;
    Bench::Host& host = *fixture.host;
    const Bench::Project before = host.GetProject();
    const std::size_t from = host.GetTranscript().Size();

    User user;
    // The failure is arranged inside the open dialog, after typing. Arranged earlier, it could be
    // used up by a host call made while the palette or the dialog opens.
    user.Then([&] {
        Front().Item(4).TypeText(c.typed);
        c.arrange(host);
    });
    user.Click("OK");
    // After an alert the dialog waits again and needs a further action to close it. On success
    // these actions are not queued, as they would be left over and fail the check for pending
    // actions.
    if (c.alert != 0) {
        user.Then([&] {
            EXPECT_EQ(Front().Id(), NewCombinationId) << "the dialog stays open";
            EXPECT_EQ(Front().Item(4).Text(), c.typed) << "with the typed name";
        });
        user.Click("Abbrechen");
    }
    ClickNewInPalette(host);

    EXPECT_EQ(user.PendingActions(), 0u);
    EXPECT_FALSE(WindowExists(NewCombinationId));
    if (c.alert == 0) {
        EXPECT_TRUE(user.Alerts().empty());
    } else {
        ASSERT_EQ(user.AlertIds(), std::vector<Int16>{c.alert});
        EXPECT_EQ(user.Alerts()[0].detailText, c.alertDetail);
    }
    const Bench::LayerCombination* created = host.GetProject().FindCombination(GS::UniString(c.typed));
    // In the row that types "Entwurf" the lookup finds the old combination, which is no sign of a
    // create; the check for its absence is left out there.
    const bool existedBefore = before.FindCombination(GS::UniString(c.typed)) != nullptr;
    EXPECT_EQ(host.GetProject().Combinations().size(), before.Combinations().size() + (c.created ? 1 : 0));
    EXPECT_EQ(CountCalls(host, Operation::CreateAttribute, from), c.createCalls);
    if (c.created) {
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(created->name, GS::UniString(c.typed)) << "the name exactly as typed";
        // Here the count is the number of layers in the office, unlike in a store, which leaves
        // the stored count as it was.
        EXPECT_EQ(created->layerCount, 4);
        EXPECT_EQ(created->flags, 0u);
        Bench::LayerCombination expected = *created;
        // The layers of the earlier copy serve here, because a create does not change them; they
        // include the group 7 set by the fixture.
        expected.states = StatesNow(before);
        EXPECT_TRUE(SameCombination(*created, expected));
    } else if (!existedBefore) {
        EXPECT_EQ(created, nullptr);
    }
    // The pointer is read only in rows with madeCurrent, and those also expect created, so the
    // assertion above has already ruled out null.
    EXPECT_EQ(host.GetProject().CurrentCombination(),
              c.madeCurrent ? created->index : before.CurrentCombination());
    EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("");
}

INSTANTIATE_TEST_SUITE_P(, AddOnCreateResult, testing::ValuesIn(CreateResults()),
                         TestNames::ByMember<&CreateResult::name>());

// Making the new combination current failed, but it exists: the host refuses its name the next time.
TEST(AddOnCreate, AfterAFailedMakeCurrentTheSameNameIsInUse) {
    CreateFixture fixture;
    Bench::Host& host = *fixture.host;
    host.FailNext(Operation::SetCurrentLayerCombination, Failure);

    User user;
    // The first "OK" creates the combination but fails to make it current, and the dialog stays
    // open; the second sends the same name again and is refused. That gives the alerts 31017 and
    // 31016 in this order.
    user.Then([] { Front().Item(4).TypeText("Werkplanung"); }).Click("OK").Click("OK").Click("Abbrechen");
    ClickNewInPalette(host);

    EXPECT_EQ(user.AlertIds(), (std::vector<Int16>{31017, 31016}));
    EXPECT_NE(host.GetProject().FindCombination(GS::UniString("Werkplanung")), nullptr);
    // The office's three combinations and the new one; the second attempt added none.
    EXPECT_EQ(host.GetProject().Combinations().size(), 4u);
    EXPECT_EQ(host.GetProject().CurrentCombination(), fixture.office.draft);
}

// The listed combinations' stored counts only size the new table: a count far off, or one no project could
// have, still gives a combination of every layer.
class AddOnCreateCount : public testing::TestWithParam<Int32> {};

TEST_P(AddOnCreateCount, StoredCountsOfAnySizeCreateEveryLayersState) {
    const Int32 storedCount = GetParam();
    Office office = MakeOffice();
    // Makes 304 layers with the office's four, far more than the claimed count of 1, so the table
    // has to grow well past such a starting size.
    AddLayers(office.project, 300);
    Bench::LayerCombination claimed;
    claimed.index = office.project.NextCombinationIndex();
    claimed.name = "Behauptet";
    claimed.layerCount = storedCount;
    office.project.InsertCombination(claimed);
    Bench::Host host(office.project);
    host.Load(ModulePath());

    User user;
    user.Then([] { Front().Item(4).TypeText("Werkplanung"); }).Click("OK");
    ClickNewInPalette(host);

    EXPECT_TRUE(user.Alerts().empty());
    const Bench::LayerCombination created = CombinationNamed(host, "Werkplanung");
    EXPECT_EQ(created.states.size(), host.GetProject().Layers().size());
    // The new count comes from the layers, 304, and not from the count claimed by "Behauptet".
    EXPECT_EQ(created.layerCount, static_cast<Int32>(host.GetProject().Layers().size()));
}

INSTANTIATE_TEST_SUITE_P(, AddOnCreateCount, testing::Values(1, -5, 2147483647), TestNames::ByNumber());

// ---------------------------------------------------------------------------------------------------------
// The catalogue, as the layer manager dialog lists it.

// Rows come in the order a German user expects of names, whatever the order the combinations were made in,
// and row n stores into the combination it shows.
class AddOnCatalogueRow : public testing::TestWithParam<Int16> {};

TEST_P(AddOnCatalogueRow, ListsByNameAndStoresIntoTheRowChosen) {
    const Int16 row = GetParam();
    Bench::Project project;
    const API_AttributeIndex walls = project.AddLayer("Wände", 0, 1);
    // Made in an order unlike the expected one, with each combination taking over the group 1 of
    // the only layer.
    for (const char* name : {"Zelt", "Äpfel", "apfelbaum", "Apfel", " Dach", "bad", "Bäder"})
        project.AddCombinationFromLayers(GS::UniString(name));
    Bench::Host host(std::move(project));
    host.Load(ModulePath());
    // Case and umlaut matter only between names otherwise alike, so "Äpfel" stands between "Apfel"
    // and "apfelbaum". Comparing bytes would put "Zelt" before "apfelbaum" and "Äpfel" at the very
    // end.
    const std::vector<std::string> expectedRows = {" Dach", "Apfel", "Äpfel", "apfelbaum",
                                                   "bad",   "Bäder", "Zelt"};

    // A different group for each row, 101 to 107, and none equal to the 1 the combinations start
    // with, so its presence shows which one was written.
    const Int32 group = 100 + row;
    host.GetProject().SetLayerGroup(walls, group);
    User user;
    user.Then([&] {
            EXPECT_EQ(Front().List().Rows(), expectedRows);
            // Rows count from 1; 0 means that none is selected when the dialog opens. Hence row -
            // 1 for the vector below.
            EXPECT_EQ(Front().List().Selected(), 0);
            Front().List().Select(row);
        })
        .Click("Speichern");
    host.RunMenu(DialogMenu);

    EXPECT_TRUE(user.Alerts().empty());
    const Bench::LayerCombination chosen = CombinationNamed(host, expectedRows[row - 1].c_str());
    EXPECT_EQ(chosen.FindState(walls)->intersectionGroup, group);
    EXPECT_EQ(host.GetProject().CurrentCombination(), chosen.index);
    // Had the row led to a wrong index, the new group would turn up in one of these.
    for (const Bench::LayerCombination& other : host.GetProject().Combinations()) {
        if (other.index != chosen.index) {
            EXPECT_NE(other.FindState(walls)->intersectionGroup, group) << other.name.ToUtf8();
        }
    }
    EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("");
}

// The end of the range is not included: rows 1 to 7, one for each name.
INSTANTIATE_TEST_SUITE_P(, AddOnCatalogueRow, testing::Range(Int16{1}, Int16{8}), TestNames::ByNumber());

TEST(AddOnCatalogue, AnEmptyProjectListsNothing) {
    Bench::Host host;
    host.Load(ModulePath());

    User user;
    // With no row to select, "Speichern" brings alert 31018 and leaves the dialog open, so
    // "Abbrechen" is still needed to end it.
    user.Then([] { EXPECT_TRUE(Front().List().Rows().empty()); }).Click("Speichern").Click("Abbrechen");
    host.RunMenu(DialogMenu);

    EXPECT_EQ(user.AlertIds(), std::vector<Int16>{31018});
    EXPECT_EQ(user.PendingActions(), 0u);
    EXPECT_TRUE(host.GetProject().Combinations().empty());
}

// The same for a create through the name dialog: the combination either does not exist or holds every
// layer's state, and a create that did not finish is reported and leaves the dialog open with the name typed.
TEST(AddOnCreate, SurvivesAFailureAtEveryAllocationAndHostCall) {
    std::optional<User> user;
    std::optional<CreateFixture> fixture;
    std::vector<Bench::LayerState> statesNow;
    std::size_t from = 0;
    std::optional<std::string> typedAfter; // the name the dialog shows when it waits again
    RunUnderEveryFault({
        "create",
        [&]() -> Bench::Host& {
            user.reset();
            fixture.reset();
            fixture.emplace(60);
            typedAfter.reset();
            Bench::Host& host = *fixture->host;
            // The palette is opened during set-up, so that its own host calls and allocations stay
            // out of the sweep and before the mark taken below.
            host.RunMenu(PaletteMenu);
            statesNow = StatesNow(host.GetProject());
            from = host.GetTranscript().Size();
            user.emplace();
            user->TolerateOutOfMemory();
            return host;
        },
        [&](Bench::Host& host, FaultSwitch& fault) {
            user->Then([&] {
                    Front().Item(4).TypeText("Werkplanung");
                    // Armed after typing, so the faults begin with the click on "OK".
                    fault.Arm();
                })
                .Click("OK")
                .Then([&] {
                    // Disarmed before the test reads the name and cancels. This action runs only
                    // if the dialog waits again, so typedAfter stays empty after a create that
                    // worked.
                    fault.Disarm();
                    typedAfter = Front().Item(4).Text();
                    Front().ItemByText("Abbrechen").Click();
                });
            host.AsUser([] { Palette().ItemByText("Neu...").Click(); });
        },
        [&](Bench::Host& host, const InjectedFault& fault) {
            const Bench::LayerCombination* created =
                host.GetProject().FindCombination(GS::UniString("Werkplanung"));
            // Absent is allowed, half filled is not: if the combination exists, it must hold the
            // states and the count of all 64 layers.
            if (created != nullptr) {
                Bench::LayerCombination expected = *created;
                expected.states = statesNow;
                EXPECT_TRUE(SameCombination(*created, expected));
                EXPECT_EQ(created->layerCount, static_cast<Int32>(statesNow.size()));
            }
            // Enumerating the layers is the create's first host call. A fault before it must leave
            // the dialog open, but an alert is not demanded.
            const bool started = CountCalls(host, Operation::EnumerateAttributes, from, "type 1") > 0;
            // "Entwurf" was current before, so this holds only if the new combination was both
            // created and made current.
            const bool finished =
                created != nullptr && host.GetProject().CurrentCombination() == created->index;
            if (!finished) {
                EXPECT_EQ(typedAfter, std::optional<std::string>("Werkplanung"))
                    << "the dialog stays open with the name typed";
            }
            if (started && !finished) {
                EXPECT_FALSE(user->Alerts().empty()) << "a create that did not finish is reported";
            }
            // The injected code counts as an ordinary failure at each host call of the create,
            // making current included, so 31017 is the single alert expected.
            if (fault.kind == InjectedFault::Kind::HostCall && fault.hit) {
                ASSERT_EQ(user->AlertIds(), std::vector<Int16>{31017});
                EXPECT_EQ(user->Alerts()[0].detailText, CodeText(Failure));
            }
            if (!fault.hit) {
                EXPECT_TRUE(finished);
            }
            EXPECT_FALSE(WindowExists(NewCombinationId));
            EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("");
        },
    });
}

} // namespace
