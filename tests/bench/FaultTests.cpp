#include "ProbeSupport.hpp"

#include <Bench/Faults.hpp>
#include <Bench/HostCode.hpp>

#include <gtest/gtest.h>

using namespace Bench;

TEST(BenchFaults, RulesFailTheCallsTheyName) {
    struct Case {
        const char* rule;
        std::function<void(Faults&)> arm;
        std::vector<bool> callsFail; // the next calls of the operation, in order
    };
    const Case cases[] = {
        {"next call", [](Faults& f) { f.FailNext(Operation::ModifyAttribute, -5); }, {true, false, false}},
        {"next three",
         [](Faults& f) { f.FailNext(Operation::ModifyAttribute, -5, 3); },
         {true, true, true, false}},
        {"second only",
         [](Faults& f) { f.FailNext(Operation::ModifyAttribute, -5, 1, 1); },
         {false, true, false}},
        {"always", [](Faults& f) { f.FailAlways(Operation::ModifyAttribute, -5); }, {true, true, true, true}},
        {"re-armed replaces",
         [](Faults& f) {
             f.FailAlways(Operation::ModifyAttribute, -5);
             f.FailNext(Operation::ModifyAttribute, -5);
         },
         {true, false}},
        {"cleared",
         [](Faults& f) {
             f.FailAlways(Operation::ModifyAttribute, -5);
             f.Clear(Operation::ModifyAttribute);
         },
         {false, false}},
        {"zero calls arm nothing", [](Faults& f) { f.FailNext(Operation::ModifyAttribute, -5, 0); }, {false}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.rule);
        Faults faults;
        each.arm(faults);
        for (std::size_t call = 0; call < each.callsFail.size(); ++call) {
            EXPECT_EQ(faults.Take(Operation::GetAttribute), std::nullopt) << "another operation is never hit";
            const std::optional<GSErrCode> code = faults.Take(Operation::ModifyAttribute);
            EXPECT_EQ(code.has_value(), each.callsFail[call]) << "call " << call + 1;
            if (code) {
                EXPECT_EQ(*code, -5);
            }
        }
    }
}

TEST(BenchFaults, AnInjectedCodeReachesTheModuleAndTheCallDoesNothing) {
    BenchTest::RunningProbe probe(BenchTest::SmallProject());
    probe.host.FailNext(Operation::SetCurrentLayerCombination, APIERR_NOTRESERVED, 2);
    const API_ServiceTable& table = probe.Table();
    const API_AttributeIndex other = 2;

    EXPECT_EQ(table.setCurrentLayerCombination(&other), APIERR_NOTRESERVED);
    EXPECT_EQ(table.setCurrentLayerCombination(&other), APIERR_NOTRESERVED);
    EXPECT_EQ(probe.host.GetProject().CurrentCombination(), 1) << "an injected failure does nothing";
    EXPECT_EQ(table.setCurrentLayerCombination(&other), NoError) << "the rule was used up";
    EXPECT_EQ(probe.host.GetProject().CurrentCombination(), 2);

    BenchTest::HasLine(
        probe.host, LineKind::Fault,
        "HostSetCurrentLayerCombination fails with 0x81060132 = -2130312910 (APIERR_NOTRESERVED) on "
        "its next 2 calls");
    BenchTest::HasLine(probe.host, LineKind::Service,
                       "HostSetCurrentLayerCombination(index 2 \"Dachgeschoss\") -> 0x81060132 = -2130312910 "
                       "(APIERR_NOTRESERVED), injected");
}

TEST(BenchFaults, ATakenOutServiceIsNullInTheModulesTable) {
    BenchTest::RunningProbe probe(BenchTest::SmallProject());
    const std::size_t mark = probe.host.GetTranscript().Size();
    probe.host.RemoveService(Operation::GetCurrentLayerCombination);

    EXPECT_EQ(probe.Table().getCurrentLayerCombination, nullptr) << "the table was handed over again";
    EXPECT_NE(probe.Table().getAttribute, nullptr);
    probe.host.RunMenu(32500);
    BenchTest::HasLine(probe.host, LineKind::Log, "probe: current combination 0, code -2130312313", mark);
    BenchTest::HasLine(probe.host, LineKind::Call,
                       "SetImportedFuncAddrs(11 of 12 services, no HostGetCurrentLayerCombination)", mark);

    probe.host.RestoreService(Operation::GetCurrentLayerCombination);
    probe.host.RunMenu(32500);
    BenchTest::HasLine(probe.host, LineKind::Log, "probe: current combination 1, code 0", mark);
}

TEST(BenchFaults, TheNthAllocationFailsInsideAServiceWhichThenChangesNothing) {
    BenchTest::RunningProbe probe(BenchTest::SmallProject());
    GS::UniString name("vorher");
    API_Attribute attribute{};
    attribute.header.typeID = API_LayerCombID;
    attribute.header.index = 2;
    attribute.header.uniStringNamePtr = &name;

    probe.host.FailNthAllocation(1);
    EXPECT_EQ(probe.Table().getAttribute(&attribute), HostErrOutOfMemory);
    probe.host.FailNthAllocation(0);
    EXPECT_EQ(name, "vorher");
    EXPECT_EQ(attribute.layerComb.layerCount, 0) << "the record is untouched";
    BenchTest::HasLine(probe.host, LineKind::Service, "the host ran out of memory; nothing changed");

    EXPECT_EQ(probe.Table().getAttribute(&attribute), NoError);
    EXPECT_EQ(name, "Dachgeschoss");
}
