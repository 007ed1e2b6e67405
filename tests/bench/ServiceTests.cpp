// The host's side of each service, called through the table the probe was handed, as the add-on calls it.
#include "ProbeSupport.hpp"

#include <Bench/HostCode.hpp>
#include <Bench/ProjectFile.hpp>

#include <TestNames.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

using namespace Bench;
using BenchTest::HasLine;
using BenchTest::RunningProbe;
using BenchTest::SmallProject;

namespace {

// Clears the whole record, padding and unused fields included, because one test compares records
// byte by byte. A name pointer left null means that the caller gives or asks for no name.
API_Attribute Request(API_AttrTypeID type, API_AttributeIndex index, GS::UniString* name = nullptr) {
    API_Attribute attribute;
    std::memset(&attribute, 0, sizeof attribute);
    attribute.header.typeID = type;
    attribute.header.index = index;
    attribute.header.uniStringNamePtr = name;
    return attribute;
}

// What one call of the callback received. The text is copied, and the address is kept beside it so
// that a test can tell whether the host passed its own string.
struct Visit {
    API_AttrTypeID type;
    API_AttributeIndex index;
    std::string name;
    const GS::UniString* namePointer;
};

// Handed to the callback through its untyped user data pointer.
struct Visits {
    std::vector<Visit> seen;
    std::size_t stopAfter = 0; // 0: never
};

GSErrCode RecordVisit(API_Attribute* attribute, void* userData) {
    auto* visits = static_cast<Visits*>(userData);
    visits->seen.push_back(Visit{attribute->header.typeID, attribute->header.index,
                                 attribute->header.uniStringNamePtr->ToUtf8(),
                                 attribute->header.uniStringNamePtr});
    // The visit is added before this comparison, so the size is at least 1 and a stopAfter of 0
    // never matches. -7 is simply a code other than NoError, easy to recognise when the
    // enumeration returns it.
    return visits->seen.size() == visits->stopAfter ? -7 : NoError;
}

GSErrCode ThrowFromCallback(API_Attribute*, void*) {
    throw std::runtime_error("the callback broke");
}

// Adds the states in the order given, so a test can hand over a table that is not sorted by layer.
API_LayerStatTable Table(const std::vector<LayerState>& states) {
    API_LayerStatTable table;
    for (const LayerState& state : states)
        table.Add(state.layer, state.stat);
    return table;
}

struct RecordRead {
    API_AttrTypeID type;
    API_AttributeIndex index;
    bool askName;
    const char* name;
    GSFlags flags;
    Int32 typeField; // the intersection group or the count
};

// The values are those of SmallProject. The layer cases expect a group in the last field, the
// combination case its number of layers.
const RecordRead recordReads[] = {
    {API_LayerID, 3, true, "Möblierung", 0x00010000u | API_LayerFlag_Wireframe, 3},
    {API_LayerID, 2, false, "", API_LayerFlag_Hidden, 2},
    {API_LayerCombID, 2, true, "Dachgeschoss", 0, 3},
};

class BenchServicesRead : public testing::TestWithParam<RecordRead> {};

TEST_P(BenchServicesRead, GetAttributeFillsTheWholeRecord) {
    const RecordRead& each = GetParam();
    RunningProbe probe(SmallProject());
    GS::UniString name("alt");
    API_Attribute attribute;
    // Fills the record with a pattern first, so that a byte the service fails to clear shows up as
    // 0xAB.
    std::memset(&attribute, 0xAB, sizeof attribute);
    attribute.header.typeID = each.type;
    attribute.header.index = each.index;
    // The name goes into a string of the caller's, and only if the record points to one.
    attribute.header.uniStringNamePtr = each.askName ? &name : nullptr;

    ASSERT_EQ(probe.Table().getAttribute(&attribute), NoError);

    // Starts from a record of zeros with the type, the index and the name pointer that were asked
    // for. The service must keep these three and clear or fill in the rest.
    API_Attribute expected = Request(each.type, each.index, each.askName ? &name : nullptr);
    expected.header.flags = each.flags;
    if (each.type == API_LayerID)
        expected.layer.intersectionGroup = each.typeField;
    else
        expected.layerComb.layerCount = each.typeField;
    // Byte for byte, padding included: the service clears the whole record, as the host does.
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
    EXPECT_EQ(std::memcmp(&attribute, &expected, sizeof attribute), 0) << "every other byte is zero";
    // Without a name pointer the string must still hold "alt", the value from before the call.
    EXPECT_EQ(name, each.askName ? each.name : "alt");
}

INSTANTIATE_TEST_SUITE_P(, BenchServicesRead, testing::ValuesIn(recordReads),
                         [](const testing::TestParamInfo<RecordRead>& info) {
                             const RecordRead& each = info.param;
                             return TestNames::Of(
                                 std::string(each.type == API_LayerID ? "layer " : "combination ") +
                                 std::to_string(each.index));
                         });

struct RefusedRead {
    const char* what;
    API_AttrTypeID type;
    API_AttributeIndex index;
    GSErrCode expected;
};

// Index 3 is a layer of SmallProject but no combination, since it has two; the type decides where
// the index is looked up. Index 4 is the layer that the test adds and deletes before it asks.
const RefusedRead refusedReads[] = {
    {"a layer index asked as a combination", API_LayerCombID, 3, APIERR_BADINDEX},
    {"index 0", API_LayerID, 0, APIERR_BADINDEX},
    {"a deleted layer", API_LayerID, 4, APIERR_BADINDEX},
    {"an unknown type", 2, 1, APIERR_BADPARS},
};

class BenchServicesRefusedRead : public testing::TestWithParam<RefusedRead> {};

TEST_P(BenchServicesRefusedRead, GetAttributeRefusesWhatNamesNoAttributeOfThatType) {
    const RefusedRead& each = GetParam();
    RunningProbe probe(SmallProject());
    // The added layer gets index 4. Deleting it gives an index that was once valid, unlike one
    // that was never handed out.
    probe.host.GetProject().DeleteLayer(probe.host.GetProject().AddLayer("Weg"));
    API_Attribute attribute = Request(each.type, each.index);
    EXPECT_EQ(probe.Table().getAttribute(&attribute), each.expected);
}

INSTANTIATE_TEST_SUITE_P(, BenchServicesRefusedRead, testing::ValuesIn(refusedReads),
                         TestNames::ByMember<&RefusedRead::what>());

TEST(BenchServices, GetAttributeRefusesNoRecordAndTracesWhatItRefused) {
    RunningProbe probe(SmallProject());
    EXPECT_EQ(probe.Table().getAttribute(nullptr), APIERR_BADPARS);
    API_Attribute attribute = Request(API_LayerCombID, 3);
    EXPECT_EQ(probe.Table().getAttribute(&attribute), APIERR_BADINDEX);
    // The trace gives the code in both forms: 0x81060010 read as a signed 32-bit number is
    // -2130313200. HasLine reports a missing line itself, so its result is not used.
    HasLine(probe.host, LineKind::Service,
            "HostGetAttribute(type 6, index 3, name no) -> 0x81060010 = -2130313200 (APIERR_BADINDEX)");
}

TEST(BenchServices, EnumerationVisitsEachAttributeInIndexOrderWithTheHostsName) {
    RunningProbe probe(SmallProject());
    // Leaves the layers 1 and 3, so the enumeration has a gap to step over.
    probe.host.GetProject().DeleteLayer(2);
    Visits visits;
    ASSERT_EQ(probe.Table().enumerateAttributes(API_LayerID, &RecordVisit, &visits), NoError);
    ASSERT_EQ(visits.seen.size(), 2u);
    EXPECT_EQ(visits.seen[0].index, 1);
    EXPECT_EQ(visits.seen[0].name, "Wände");
    EXPECT_EQ(visits.seen[1].index, 3);
    EXPECT_EQ(visits.seen[1].type, API_LayerID);
    // The callback gets the address of the project's own string, not of a copy, which is why
    // writing through it counts as a violation in a later test.
    EXPECT_EQ(visits.seen[1].namePointer, &probe.host.GetProject().FindLayer(3)->name);

    Visits stopping;
    // The callback stops at the first of two combinations. Its -7 comes back unchanged, and the
    // trace shows it as 0xFFFFFFF9 together with how far the enumeration got.
    stopping.stopAfter = 1;
    EXPECT_EQ(probe.Table().enumerateAttributes(API_LayerCombID, &RecordVisit, &stopping), -7)
        << "the callback's code stops it and comes back";
    EXPECT_EQ(stopping.seen.size(), 1u);
    HasLine(probe.host, LineKind::Service,
            "HostEnumerateAttributes(type 6) -> 0xFFFFFFF9 = -7 stopped by the callback after 1 of 2");
    EXPECT_EQ(probe.Table().enumerateAttributes(API_LayerID, nullptr, nullptr), APIERR_BADPARS);
    EXPECT_EQ(probe.Table().enumerateAttributes(5, &RecordVisit, &visits), APIERR_BADPARS);
    // A refused call or a callback that stops early is ordinary use and must not mark the host as
    // failed.
    EXPECT_FALSE(probe.host.HasFailed());
}

TEST(BenchServices, AnExceptionFromTheEnumerationCallbackStopsThereAndIsAViolation) {
    RunningProbe probe(SmallProject());
    // The exception must not pass through the service into its caller. The call returns a code,
    // and the violation tells what happened.
    EXPECT_EQ(probe.Table().enumerateAttributes(API_LayerID, &ThrowFromCallback, nullptr), APIERR_BADPARS);
    EXPECT_EQ(probe.host.FirstViolation().value_or(""),
              "an exception escaped from the enumeration callback into HostEnumerateAttributes");
}

TEST(BenchServices, CreateTakesTheNameTheCountAndTheTable) {
    RunningProbe probe(SmallProject());
    // The blanks at both ends are there to show that the name is not trimmed.
    GS::UniString name(" Neu ");
    API_LayerStatTable states = Table({{1, {API_LayerFlag_Hidden, 0, 4}}, {3, {0, 0, 3}}});
    API_AttributeDefExt defs{};
    defs.layerStats = &states;
    API_Attribute attribute = Request(API_LayerCombID, 0, &name);
    // Does not match the two states in the table, so the check below shows that the count comes
    // from the record.
    attribute.layerComb.layerCount = 5;

    ASSERT_EQ(probe.Table().createAttribute(&attribute, &defs), NoError);

    EXPECT_EQ(attribute.header.index, 3) << "the new index is written into the record";
    const LayerCombination* created = probe.host.GetProject().FindCombination(3);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->name, " Neu ") << "the name is taken as given, blanks included";
    EXPECT_EQ(created->layerCount, 5);
    ASSERT_EQ(created->states.size(), 2u);
    EXPECT_EQ(created->FindState(1)->intersectionGroup, 4);
    // Of the two states one has the hidden flag and the other none, which gives 1 hidden of 2.
    HasLine(probe.host, LineKind::Service, "  stores 2 layer states: 1 hidden, 0 locked, 0 wireframe");
}

// A name that cannot be used, and the code for it. No name pointer and a pointer to an empty
// string are separate cases with the same answer.
struct RefusedCreate {
    const char* what;
    const char* name; // null: no name pointer
    GSErrCode expected;
};

const RefusedCreate refusedCreates[] = {
    {"no name", nullptr, APIERR_BADPARS},
    {"an empty name", "", APIERR_BADPARS},
    {"a taken name in other case", "DACHGESCHOSS", APIERR_NAMEINUSE},
};

class BenchServicesRefusedCreate : public testing::TestWithParam<RefusedCreate> {};

TEST_P(BenchServicesRefusedCreate, CreateRefusesANameItCannotTake) {
    const RefusedCreate& each = GetParam();
    RunningProbe probe(SmallProject());
    // The table is valid, so the name is the only reason left to refuse the call.
    API_LayerStatTable states = Table({{1, {API_LayerFlag_Hidden, 0, 4}}, {3, {0, 0, 3}}});
    API_AttributeDefExt defs{};
    defs.layerStats = &states;
    const std::string before = ProjectToJson(probe.host.GetProject());
    GS::UniString refusedName(each.name);
    API_Attribute refused = Request(API_LayerCombID, 0, each.name != nullptr ? &refusedName : nullptr);
    EXPECT_EQ(probe.Table().createAttribute(&refused, &defs), each.expected);
    // The request went in with index 0; a refused create must not write one into the record.
    EXPECT_EQ(refused.header.index, 0);
    EXPECT_EQ(ProjectToJson(probe.host.GetProject()), before);
}

INSTANTIATE_TEST_SUITE_P(, BenchServicesRefusedCreate, testing::ValuesIn(refusedCreates),
                         TestNames::ByMember<&RefusedCreate::what>());

TEST(BenchServices, ModifyWritesTheRecordAsGivenAndTheTranscriptSaysWhatChanged) {
    RunningProbe probe(SmallProject());
    API_Attribute attribute = Request(API_LayerCombID, 2);
    // Reading first fills the record with the present flags and the count of 3. The request has no
    // name pointer, so the modify that follows keeps the name.
    ASSERT_EQ(probe.Table().getAttribute(&attribute), NoError);
    // Compared with what SmallProject stores for "Dachgeschoss", layer 1 gains locked, layer 2
    // gains hidden and goes from group 2 to 5, and layer 3 is the same as before. Hence the
    // transcript's 2 of 3.
    API_LayerStatTable states = Table({{1, {API_LayerFlag_Locked, 0, 1}},
                                       {2, {API_LayerFlag_Hidden, 0, 5}},
                                       {3, {API_LayerFlag_Hidden, 0, 3}}});
    API_AttributeDefExt defs{};
    defs.layerStats = &states;

    ASSERT_EQ(probe.Table().modifyAttribute(&attribute, &defs), NoError);

    const LayerCombination& modified = *probe.host.GetProject().FindCombination(2);
    EXPECT_EQ(modified.name, "Dachgeschoss");
    EXPECT_EQ(modified.layerCount, 3);
    EXPECT_EQ(modified.FindState(2)->flags, API_LayerFlag_Hidden);
    HasLine(probe.host, LineKind::Service,
            "HostModifyAttribute(type 6, index 2 \"Dachgeschoss\", name kept, flags 0x0, count 3, table 3 "
            "entries) -> 0");
    HasLine(probe.host, LineKind::Service,
            "  2 of 3 layers change: Wände unlocked → locked, Dach shown → hidden and group 2 → 5");

    // The same record and table once more: the states already have these values, so the transcript
    // must report no change.
    ASSERT_EQ(probe.Table().modifyAttribute(&attribute, &defs), NoError);
    HasLine(probe.host, LineKind::Service, "  no layer changes");
}

// The host stores a table's states ascending by layer, whether the project numbers its layers 1 to N or not;
// a state for an index that names no layer is kept among them.
struct StoredOrder {
    const char* what;
    bool deleteSecondLayer;
    std::vector<LayerState> table;
    std::vector<API_AttributeIndex> stored; // the layers of the states stored, in order
};

// In two cases the states cover the project's layers completely, once with the indices 1 to 3 and
// once with a gap at 2. The others have fewer states or one for index 9 or the deleted layer 2, so
// the order cannot come from walking through the layers alone.
std::vector<StoredOrder> StoredOrders() {
    const API_LayerStat hidden{API_LayerFlag_Hidden, 0, 1};
    return {
        {"every layer of 1 to 3", false, {{3, hidden}, {1, hidden}, {2, hidden}}, {1, 2, 3}},
        {"some layers of 1 to 3", false, {{3, hidden}, {1, hidden}}, {1, 3}},
        {"three states, one for no layer", false, {{9, hidden}, {1, hidden}, {2, hidden}}, {1, 2, 9}},
        {"every layer of 1 and 3", true, {{3, hidden}, {1, hidden}}, {1, 3}},
        {"a state for the deleted layer", true, {{3, hidden}, {2, hidden}}, {2, 3}},
    };
}

class BenchServicesStoredOrder : public testing::TestWithParam<StoredOrder> {};

TEST_P(BenchServicesStoredOrder, ModifyStoresTheTablesStatesByLayer) {
    const StoredOrder& c = GetParam();
    RunningProbe probe(SmallProject());
    // The layer goes first because deleting it also drops its states and lowers the count. The
    // record read afterwards then fits the project as it is.
    if (c.deleteSecondLayer)
        probe.host.GetProject().DeleteLayer(2);
    API_Attribute attribute = Request(API_LayerCombID, 2);
    ASSERT_EQ(probe.Table().getAttribute(&attribute), NoError);
    API_LayerStatTable states = Table(c.table);
    API_AttributeDefExt defs{};
    defs.layerStats = &states;

    ASSERT_EQ(probe.Table().modifyAttribute(&attribute, &defs), NoError);

    std::vector<API_AttributeIndex> stored;
    // The states are read in stored order, without sorting, as the order is what the test is
    // about. The flags show that the states' contents moved along with their layers.
    for (const LayerState& state : probe.host.GetProject().FindCombination(2)->states) {
        stored.push_back(state.layer);
        EXPECT_EQ(state.stat.flags, API_LayerFlag_Hidden);
    }
    EXPECT_EQ(stored, c.stored);
}

INSTANTIATE_TEST_SUITE_P(, BenchServicesStoredOrder, testing::ValuesIn(StoredOrders()),
                         TestNames::ByMember<&StoredOrder::what>());

// The definitions' reserved words belong to later versions of the host: a module that passes them set is
// caught, whether it creates or modifies.
class BenchServicesDefinitions : public testing::TestWithParam<Operation> {};

TEST_P(BenchServicesDefinitions, WithReservedWordsSetAreAViolation) {
    const Operation operation = GetParam();
    RunningProbe probe(SmallProject());
    API_LayerStatTable states = Table({{1, {API_LayerFlag_Hidden, 0, 4}}});
    API_AttributeDefExt defs{};
    defs.layerStats = &states;
    // One word that is set is enough. The address is merely a value that is not null.
    defs.reserved[6] = &states;
    GS::UniString name("Neu");
    API_Attribute attribute = Request(API_LayerCombID, 2);
    if (operation == Operation::CreateAttribute) {
        // A create needs a name and has no index yet, so the request prepared for modifying is
        // replaced.
        attribute = Request(API_LayerCombID, 0, &name);
        probe.Table().createAttribute(&attribute, &defs);
    } else {
        ASSERT_EQ(probe.Table().getAttribute(&attribute), NoError);
        // The code returned is not looked at, here or for the create: the test is about the
        // violation the host records.
        probe.Table().modifyAttribute(&attribute, &defs);
    }
    // The fallback text makes a failure readable when no violation was recorded. The message opens
    // with the name of the operation, so it differs between the two cases.
    EXPECT_EQ(probe.host.FirstViolation().value_or("(none)"),
              std::string(OperationName(operation)) +
                  " was given definitions whose reserved words are not zero");
}

INSTANTIATE_TEST_SUITE_P(, BenchServicesDefinitions,
                         testing::Values(Operation::CreateAttribute, Operation::ModifyAttribute),
                         [](const testing::TestParamInfo<Operation>& info) {
                             return TestNames::Of(OperationName(info.param));
                         });

TEST(BenchServices, AnUnreservedCombinationOfASharedProjectStaysByteForByte) {
    RunningProbe probe(SmallProject());
    // No combination of SmallProject is reserved, so sharing the project is enough to lock
    // combination 2.
    probe.host.GetProject().SetShared(true);
    const std::string before = ProjectToJson(probe.host.GetProject());
    GS::UniString name("Neu");
    // The name, the count and the states would each change something, so the comparison would
    // notice if one of them got through.
    API_Attribute attribute = Request(API_LayerCombID, 2, &name);
    attribute.layerComb.layerCount = 1;
    API_LayerStatTable states = Table({{1, {API_LayerFlag_Hidden, 0, 9}}});
    API_AttributeDefExt defs{};
    defs.layerStats = &states;

    EXPECT_EQ(probe.Table().modifyAttribute(&attribute, &defs), APIERR_NOTRESERVED);
    EXPECT_EQ(ProjectToJson(probe.host.GetProject()), before);
}

TEST(BenchServices, TheCurrentCombinationIsReadAndSetAndSettingAppliesIt) {
    RunningProbe probe(SmallProject());
    // Starts at a value that is neither none nor an index, so the 1 below must have been written
    // by the service.
    API_AttributeIndex current = -1;
    ASSERT_EQ(probe.Table().getCurrentLayerCombination(&current), NoError);
    EXPECT_EQ(current, 1);

    const API_AttributeIndex roof = 2;
    ASSERT_EQ(probe.Table().setCurrentLayerCombination(&roof), NoError);
    EXPECT_EQ(probe.host.GetProject().CurrentCombination(), 2);
    // "Möblierung" had the high bit and wireframe. Its state in "Dachgeschoss" has hidden, which
    // replaces the low bits, and the high bit stays.
    EXPECT_EQ(probe.host.GetProject().FindLayer(3)->flags, 0x00010000u | API_LayerFlag_Hidden);
    // Only what differs is listed. The groups in the states equal those of the layers, so no group
    // appears, although the states set them as well.
    HasLine(
        probe.host, LineKind::Service,
        "  3 of 3 layers change: Wände locked → unlocked, Dach hidden → shown, Möblierung shown → hidden and "
        "wireframe → solid");

    // MakeCurrent(0) leaves the project without a current combination. The service reports this as
    // index 0 with NoError, not as an error.
    probe.host.GetProject().MakeCurrent(0);
    ASSERT_EQ(probe.Table().getCurrentLayerCombination(&current), NoError);
    EXPECT_EQ(current, 0);
    HasLine(probe.host, LineKind::Service,
            "HostGetCurrentLayerCombination() -> 0 index 0 (none: \"Individuell\")");
    // A free index: SmallProject has the combinations 1 and 2.
    const API_AttributeIndex none = 7;
    EXPECT_EQ(probe.Table().setCurrentLayerCombination(&none), APIERR_BADINDEX);
    EXPECT_EQ(probe.Table().setCurrentLayerCombination(nullptr), APIERR_BADPARS);
    EXPECT_EQ(probe.Table().getCurrentLayerCombination(nullptr), APIERR_BADPARS);
}

TEST(BenchServices, WithoutTracingCallsLeaveNoLinesButInjectionsStillShow) {
    RunningProbe probe(SmallProject());
    // The options are set after the probe has loaded, so the transcript already holds lines. The
    // mark taken next separates those from what the calls add.
    probe.host.SetOptions(HostOptions{false, false});
    const std::size_t mark = probe.host.GetTranscript().Size();
    API_AttributeIndex current = 0;
    probe.Table().getCurrentLayerCombination(&current);
    API_Attribute attribute = Request(API_LayerCombID, 1);
    probe.Table().getAttribute(&attribute);
    EXPECT_EQ(probe.host.GetTranscript().Size(), mark);

    // Makes the next GetAttribute return this code. The same request succeeded a moment before, so
    // the -5 can come only from the injection.
    probe.host.FailNext(Operation::GetAttribute, -5);
    EXPECT_EQ(probe.Table().getAttribute(&attribute), -5);
    // The search starts at the mark, so the line must come from the injected call. 0xFFFFFFFB is
    // -5 as an unsigned 32-bit number.
    HasLine(probe.host, LineKind::Service, "-> 0xFFFFFFFB = -5, injected", mark);
}

// Writes through the pointer instead of replacing it, which changes the string the host keeps for
// the combination.
GSErrCode OverwriteName(API_Attribute* attribute, void*) {
    *attribute->header.uniStringNamePtr = "überschrieben";
    return NoError;
}

TEST(BenchServices, AnEnumerationCallbackThatWritesIntoTheHostsNameIsAViolation) {
    RunningProbe probe(SmallProject());
    probe.Table().enumerateAttributes(API_LayerCombID, &OverwriteName, nullptr);
    EXPECT_EQ(probe.host.FirstViolation().value_or(""),
              "the enumeration callback wrote into the host's own name string");
}

// While the host enumerates, the callback deletes the layer after the one it was given and creates one.
struct ChangingVisits {
    Project* project;
    std::vector<API_AttributeIndex> seen;
};

GSErrCode DeleteNextAndCreate(API_Attribute* attribute, void* userData) {
    auto* visits = static_cast<ChangingVisits*>(userData);
    visits->seen.push_back(attribute->header.index);
    // Acts on the first layer only, so that the deletion and the addition happen once, before
    // layer 2 has had its turn.
    if (attribute->header.index == 1) {
        visits->project->DeleteLayer(2);
        visits->project->AddLayer("Neu während der Aufzählung");
    }
    return NoError;
}

GSErrCode ScribbleOnRecord(API_Attribute* attribute, void*) {
    // This byte lies past the fields a callback may look at, so only a comparison of the whole
    // record can notice it.
    attribute->unionSize[200] = 0x5A;
    return NoError;
}

// The enumeration delivers what existed at its start and still exists at its turn, in index order.
TEST(BenchServices, AnEnumerationWhoseCallbackChangesTheProjectSkipsWhatIsGoneAndWhatIsNew) {
    RunningProbe probe(SmallProject());
    ChangingVisits visits{&probe.host.GetProject(), {}};
    ASSERT_EQ(probe.Table().enumerateAttributes(API_LayerID, &DeleteNextAndCreate, &visits), NoError);
    // Layer 2 existed at the start but is gone at its turn; the new layer, index 4, exists by the
    // end but did not at the start. That leaves 1 and 3.
    EXPECT_EQ(visits.seen, (std::vector<API_AttributeIndex>{1, 3}));
    // Changing the project from the callback is allowed, unlike writing into the record or the
    // name it was handed.
    EXPECT_FALSE(probe.host.HasFailed());
}

TEST(BenchServices, AnEnumerationCallbackThatWritesIntoTheRecordIsAViolation) {
    RunningProbe probe(SmallProject());
    // The callback itself returns NoError, so the violation must come from the host's own check of
    // the record after the callback.
    probe.Table().enumerateAttributes(API_LayerID, &ScribbleOnRecord, nullptr);
    EXPECT_EQ(probe.host.FirstViolation().value_or(""),
              "the enumeration callback wrote into the host's record beyond its fields");
}

} // namespace
