/*
 * Checks the project model that stands behind the host's services. Attributes can be changed in
 * two ways: calls such as CreateCombination and ModifyCombination return an error code, as a
 * module would see it, while edits such as AddLayer and RenameLayer throw an Error with a reason.
 * Both draw on the same counters and the same names. Tests of refused changes save the project as
 * JSON before and after and compare the texts, so that a half-made change shows up too.
 */
#include "ProbeSupport.hpp"

#include <Bench/Error.hpp>
#include <Bench/ProjectFile.hpp>

#include <TestNames.hpp>
#include <gtest/gtest.h>

#include <functional>

using namespace Bench;
using BenchTest::SmallProject;

namespace {

// The middle field of the record stays 0; the tests here vary only the flags and the group.
API_LayerStat Stat(UInt16 flags, Int32 group) {
    return API_LayerStat{flags, 0, group};
}

TEST(BenchProject, IndicesAreNeverGivenAgain) {
    Project project;
    const API_AttributeIndex a = project.AddLayer("A");
    const API_AttributeIndex b = project.AddLayer("B");
    // B holds the highest index when it is deleted. A counter worked out from the layers left
    // would give 2 again, but C must get 3.
    project.DeleteLayer(b);
    const API_AttributeIndex c = project.AddLayer("C");
    project.DeleteLayer(c);
    API_AttributeIndex d = 0;
    // CreateLayer and AddLayer share one counter: after the three added layers the created one
    // gets 4.
    ASSERT_EQ(project.CreateLayer("D", 0, 1, &d), NoError);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);
    EXPECT_EQ(d, 4);

    // Combinations are counted apart from layers, so they start at 1 although the layers have
    // reached 4. All three ways of making one move the same counter.
    const API_AttributeIndex first = project.AddCombination("Eins", {});
    project.DeleteCombination(first);
    API_AttributeIndex second = 0;
    ASSERT_EQ(project.CreateCombination("Zwei", 0, 0, {}, &second), NoError);
    project.DeleteCombination(second);
    EXPECT_EQ(project.AddCombinationFromLayers("Drei"), 3);
}

// APIERR_NAMEINUSE when GS::UniString takes the two for the same name without regard to case, else 0.
GSErrCode SameName(const char* name, const char* existing) {
    // The expected code is worked out with the system's own comparison, so the cases that use it
    // hold on systems that fold case differently.
    return GS::UniString(name).IsEqualIgnoringCase(GS::UniString(existing)) ? APIERR_NAMEINUSE : NoError;
}

// A name to create next to "Erdgeschoss" and "Straße", and the code the project must answer with.
struct CombinationName {
    const char* name;
    GSErrCode expected;
};

std::vector<CombinationName> CombinationNames() {
    // Only the case is disregarded, not blanks: "Erdgeschoss " with a blank at its end is a new
    // name. The empty name is refused with another code than a taken one.
    return {
        {"ERDGESCHOSS", APIERR_NAMEINUSE},
        {"erdgeschoss", APIERR_NAMEINUSE},
        // The systems fold case differently (platforms.md): Linux fully, "ß" as "ss" and a long s as "s";
        // Windows code point by code point. Whatever the system's own comparison of names says, the project
        // says too.
        {"STRASSE", SameName("STRASSE", "Straße")},
        {"Erdge\u017Fchoss", SameName("Erdge\u017Fchoss", "Erdgeschoss")}, // not ASCII, its folding may be
        {"Erdgeschoss ", NoError},
        {"Obergeschoss", NoError},
        {"", APIERR_BADPARS},
    };
}

class BenchProjectName : public testing::TestWithParam<CombinationName> {};

TEST_P(BenchProjectName, CombinationNamesAreUniqueWithoutRegardToCase) {
    const CombinationName& each = GetParam();
    Project project;
    project.AddCombination("Erdgeschoss", {});
    project.AddCombination("Straße", {});
    const std::string before = ProjectToJson(project);
    // Two combinations exist, so a create that succeeds gives 3; the 0 set here must still stand
    // after a refused one.
    API_AttributeIndex index = 0;
    EXPECT_EQ(project.CreateCombination(each.name, 0, 0, {}, &index), each.expected);
    if (each.expected != NoError) {
        EXPECT_EQ(index, 0);
        EXPECT_EQ(ProjectToJson(project), before) << "a refused create changed the project";
    } else {
        EXPECT_EQ(index, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(, BenchProjectName, testing::ValuesIn(CombinationNames()),
                         TestNames::ByMember<&CombinationName::name>());

TEST(BenchProject, RenamingFollowsTheSameRuleButAllowsTheOwnNameInOtherCase) {
    Project project;
    const API_AttributeIndex ground = project.AddCombination("Erdgeschoss", {});
    project.AddCombination("Dachgeschoss", {});
    const GS::UniString taken("DACHGESCHOSS");
    const GS::UniString own("ERDGESCHOSS");
    // The two renames differ only in whose name it is. "DACHGESCHOSS" matches another combination
    // and is refused; "ERDGESCHOSS" matches the combination being renamed, which must not count as
    // taken.
    EXPECT_EQ(project.ModifyCombination(ground, &taken, 0, 0, nullptr), APIERR_NAMEINUSE);
    EXPECT_EQ(project.FindCombination(ground)->name, "Erdgeschoss");
    EXPECT_EQ(project.ModifyCombination(ground, &own, 0, 0, nullptr), NoError);
    // The new spelling is stored, although it counts as the same name.
    EXPECT_EQ(project.FindCombination(ground)->name, "ERDGESCHOSS");
}

// Names are found through an index of their case-folded forms: each change of a name must move its entry.
TEST(BenchProject, ANameIsFreeOnceItsAttributeIsRenamedOrDeleted) {
    Project project;
    const API_AttributeIndex walls = project.AddLayer("Wände");
    const API_AttributeIndex roof = project.AddLayer("Dach");
    const GS::UniString renamed("Tragwerk");
    // The layer moves from "Wände" to "Tragwerk", so the entry for the old name must go and one
    // for the new name must lead to the same index.
    ASSERT_EQ(project.ModifyLayer(walls, &renamed, 0, 1), NoError);
    project.RenameLayer(roof, "Dächer");
    EXPECT_EQ(project.FindLayer(GS::UniString("WÄNDE")), nullptr);
    EXPECT_EQ(project.FindLayer(GS::UniString("tragwerk"))->index, walls);
    EXPECT_EQ(project.FindLayer(GS::UniString("DÄCHER"))->index, roof);
    // The layers so far have the indices 1 and 2, so the new "Dach" becomes 3.
    EXPECT_EQ(project.AddLayer("Dach"), 3) << "the old name is free";
    // This layer was made as "Dach" but is now called "Dächer". The entry to remove is that of its
    // present name; "Dach" belongs to layer 3 by now.
    project.DeleteLayer(roof);
    EXPECT_EQ(project.FindLayer(GS::UniString("Dächer")), nullptr);

    const API_AttributeIndex ground = project.AddCombination("Erdgeschoss", {});
    const GS::UniString upper("Obergeschoss");
    ASSERT_EQ(project.ModifyCombination(ground, &upper, 0, 0, nullptr), NoError);
    API_AttributeIndex created = 0;
    EXPECT_EQ(project.CreateCombination("ERDGESCHOSS", 0, 0, {}, &created), NoError);
    // Refused because combination 1 is now called "Obergeschoss". Once it is deleted, the same
    // call succeeds.
    EXPECT_EQ(project.CreateCombination("obergeschoss", 0, 0, {}, &created), APIERR_NAMEINUSE);
    project.DeleteCombination(ground);
    EXPECT_EQ(project.CreateCombination("obergeschoss", 0, 0, {}, &created), NoError);
    // A copy must find names as well, so the name index has to be copied along and lead to the
    // copy's own combinations.
    const Project copy = project;
    EXPECT_EQ(copy.FindCombination(GS::UniString("OBERGESCHOSS"))->index, created);
}

// The last index the host hands out is MaxAttributeIndex; after it, creating is refused, not overflowed.
TEST(BenchProject, ACounterAtTheLastIndexRefusesTheNextAttribute) {
    Project project;
    // Starts both counters at the last index, so that one more attribute of each type uses them up
    // without creating millions.
    project.SetNextIndices(MaxAttributeIndex, MaxAttributeIndex);
    API_AttributeIndex index = 0;
    ASSERT_EQ(project.CreateCombination("Letzte", 0, 0, {}, &index), NoError);
    EXPECT_EQ(index, MaxAttributeIndex);
    EXPECT_EQ(project.CreateCombination("Eine zu viel", 0, 0, {}, &index), APIERR_BADINDEX);
    ASSERT_EQ(project.CreateLayer("Letzte", 0, 1, &index), NoError);
    EXPECT_EQ(project.CreateLayer("Eine zu viel", 0, 1, &index), APIERR_BADINDEX);
    // The same limit met through a user's edit is an exception instead of a code.
    EXPECT_THROW(project.AddLayer("Noch eine"), Error);
    EXPECT_THROW(project.AddCombination("Noch eine", {}), Error);
    EXPECT_EQ(project.Combinations().size(), 1u);
    // The used-up counter stands one beyond the last index and stays there through the refused
    // calls. The file format accepts this value for a counter, though not for an index, which is
    // why the full project can be saved and loaded below.
    EXPECT_EQ(project.NextCombinationIndex(), MaxAttributeIndex + 1);
    EXPECT_EQ(ProjectToJson(ParseProject(ProjectToJson(project), "full.json")), ProjectToJson(project));
}

TEST(BenchProject, SharedProjectRefusesUnreservedCombinationsAndChangesNothing) {
    Project project = SmallProject();
    project.SetShared(true);
    // Combination 1 is reserved and 2 is not, so one project shows both answers.
    project.SetReserved(1, true);
    const std::string before = ProjectToJson(project);
    // The revision is compared besides the text, since a refused change must not count as a change
    // either.
    const UInt64 revision = project.Revision();

    const GS::UniString name("Umbenannt");
    std::vector<LayerState> states = {{1, Stat(API_LayerFlag_Hidden, 9)}};
    EXPECT_EQ(project.ModifyCombination(2, &name, 0x10, 7, &states), APIERR_NOTRESERVED);
    EXPECT_EQ(ProjectToJson(project), before);
    EXPECT_EQ(project.Revision(), revision);

    // ModifyCombination takes the vector through a pointer that is not const and may alter it, so
    // this call and the later one get copies of their own.
    std::vector<LayerState> again = states;
    EXPECT_EQ(project.ModifyCombination(1, &name, 0x10, 7, &again), NoError) << "the reserved one may change";

    project.SetShared(false);
    std::vector<LayerState> third = states;
    // The name is left out here: "Umbenannt" belongs to combination 1 since the call before.
    EXPECT_EQ(project.ModifyCombination(2, nullptr, 0, 1, &third), NoError) << "outside a shared project";
}

TEST(BenchProject, MakingACombinationCurrentAppliesItsStatesToTheLayers) {
    Project project;
    // The two high bits belong to the layer itself. A combination's state has flags of 16 bits and
    // cannot express them, so applying it must leave them alone.
    const API_AttributeIndex walls = project.AddLayer("Wände", 0x00030000 | API_LayerFlag_Locked, 1);
    const API_AttributeIndex roof = project.AddLayer("Dach", API_LayerFlag_Hidden, 2);
    const API_AttributeIndex kept = project.AddLayer("Text", API_LayerFlag_Wireframe, 4);
    const API_AttributeIndex plan =
        project.AddCombination("Plan", {{walls, Stat(API_LayerFlag_Hidden | 0x0100, 7)}, {roof, Stat(0, 3)}});
    // A state for a layer the project no longer has, as a module may write one.
    std::vector<LayerState> states = {
        {walls, Stat(API_LayerFlag_Hidden | 0x0100, 7)}, {roof, Stat(0, 3)}, {99, Stat(1, 1)}};
    // AddCombination refuses a state whose layer does not exist, while ModifyCombination stores
    // it. Only this way does the state for layer 99 get in; SetCurrent below then has to pass over
    // it.
    ASSERT_EQ(project.ModifyCombination(plan, nullptr, 0, 3, &states), NoError);

    ASSERT_EQ(project.SetCurrent(plan), NoError);

    EXPECT_EQ(project.CurrentCombination(), plan);
    // From 0x00030000 with locked, the low half becomes hidden and 0x0100: locked is gone because
    // the state lacks it, since the bits are replaced and not added.
    EXPECT_EQ(project.FindLayer(walls)->flags, 0x00030000u | API_LayerFlag_Hidden | 0x0100u)
        << "the low 16 bits are replaced, the high ones kept";
    EXPECT_EQ(project.FindLayer(walls)->intersectionGroup, 7);
    EXPECT_EQ(project.FindLayer(roof)->flags, 0u);
    EXPECT_EQ(project.FindLayer(roof)->intersectionGroup, 3);
    EXPECT_EQ(project.FindLayer(kept)->flags, API_LayerFlag_Wireframe)
        << "a layer the combination lacks stays";
    EXPECT_EQ(project.FindLayer(kept)->intersectionGroup, 4);
    // 0 stands for no current combination, yet SetCurrent does not take it as a request for none.
    // A refused call leaves the current one as it was.
    EXPECT_EQ(project.SetCurrent(0), APIERR_BADINDEX);
    EXPECT_EQ(project.SetCurrent(77), APIERR_BADINDEX);
    EXPECT_EQ(project.CurrentCombination(), plan);
}

TEST(BenchProject, ModifyWritesTheRecordAsGiven) {
    Project project = SmallProject();
    // A copy, not a reference, because the combination is modified before the sizes are compared.
    const std::vector<LayerState> old = project.FindCombination(2)->states;

    ASSERT_EQ(project.ModifyCombination(2, nullptr, 0x20, 99, nullptr), NoError);
    const LayerCombination& unchangedStates = *project.FindCombination(2);
    EXPECT_EQ(unchangedStates.name, "Dachgeschoss") << "a null name keeps the name";
    EXPECT_EQ(unchangedStates.flags, 0x20u);
    EXPECT_EQ(unchangedStates.layerCount, 99) << "the count is stored as given, not counted";
    EXPECT_EQ(unchangedStates.states.size(), old.size()) << "no table keeps the states";

    // One state with a count of 3: the states and the count are stored side by side, and neither
    // is adjusted to the other.
    std::vector<LayerState> replacement = {{3, Stat(API_LayerFlag_Locked, 5)}};
    ASSERT_EQ(project.ModifyCombination(2, nullptr, 0, 3, &replacement), NoError);
    const LayerCombination& replaced = *project.FindCombination(2);
    ASSERT_EQ(replaced.states.size(), 1u) << "the table replaces the states, it is not merged";
    EXPECT_EQ(replaced.states[0].layer, 3);
    EXPECT_EQ(replaced.states[0].stat.flags, API_LayerFlag_Locked);
    EXPECT_EQ(replaced.layerCount, 3);

    EXPECT_EQ(project.ModifyCombination(9, nullptr, 0, 0, nullptr), APIERR_BADINDEX);
    const GS::UniString empty;
    // An empty name is not the same as a null one: null keeps the name, empty is refused.
    EXPECT_EQ(project.ModifyCombination(2, &empty, 0, 0, nullptr), APIERR_BADPARS);
}

// An edit to try on SmallProject. `reason` needs to be only a part of the error's text.
struct RefusedEdit {
    const char* edit;
    std::function<void(Project&)> run;
    const char* reason;
};

// The cases rest on what SmallProject contains: "Dach" is layer 2, "Erdgeschoss" is a combination,
// and the indices 5, 9 and 42 are free.
std::vector<RefusedEdit> RefusedEdits() {
    return {
        {"rename a layer to another's name", [](Project& p) { p.RenameLayer(1, "DACH"); },
         "a layer named \"Dach\" exists already"},
        {"add a layer without a name", [](Project& p) { p.AddLayer(""); }, "a layer needs a name"},
        {"delete an unknown layer", [](Project& p) { p.DeleteLayer(9); }, "no layer with index 9"},
        {"store a state of no layer",
         [](Project& p) {
             // The layer is looked up before anything is stored, so neither the combination nor
             // its state appears.
             p.AddCombination("Neu", {{42, Stat(0, 1)}});
         },
         "no layer with index 42"},
        {"add a combination under a taken name", [](Project& p) { p.AddCombination("erdgeschoss", {}); },
         "a layer combination named \"Erdgeschoss\" exists already"},
        {"make an unknown combination current", [](Project& p) { p.MakeCurrent(9); },
         "no layer combination with index 9"},
        {"reserve an unknown combination", [](Project& p) { p.SetReserved(5, true); },
         "no layer combination with index 5"},
    };
}

class BenchProjectEdit : public testing::TestWithParam<RefusedEdit> {};

TEST_P(BenchProjectEdit, UserEditsRefuseWithAReasonAndChangeNothing) {
    const RefusedEdit& each = GetParam();
    Project project = SmallProject();
    const std::string before = ProjectToJson(project);
    try {
        each.run(project);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find(each.reason), std::string::npos) << error.what();
    }
    // Catches an edit that throws only after it has changed something.
    EXPECT_EQ(ProjectToJson(project), before);
}

INSTANTIATE_TEST_SUITE_P(, BenchProjectEdit, testing::ValuesIn(RefusedEdits()),
                         TestNames::ByMember<&RefusedEdit::edit>());

TEST(BenchProject, DeletingALayerDropsItsStatesAndDeletingTheCurrentCombinationLeavesNone) {
    Project project = SmallProject();
    // Both combinations hold a state for each of the three layers, so deleting "Dach" must take
    // one out of each and lower the counts from 3 to 2.
    project.DeleteLayer(2);
    for (const LayerCombination& combination : project.Combinations()) {
        EXPECT_EQ(combination.FindState(2), nullptr) << combination.name.ToUtf8();
        EXPECT_EQ(combination.layerCount, 2);
    }
    // Combination 1 is the current one. After it is gone the project has no current combination;
    // the one left over does not take its place.
    project.DeleteCombination(1);
    EXPECT_EQ(project.CurrentCombination(), 0);
}

} // namespace
