/*
 * Checks how armed faults make the host's services fail. The first half works on a bare Faults
 * object: one table of arming steps is checked call by call through Take, another by the Error
 * that arming must throw. The second half runs a probe module in a host, arms faults through the
 * host and calls the service table as the module would, or lets a menu command do so. It then
 * compares the returned code, what was written, the project's state and the transcript. Each test
 * makes its own Faults or host, so no fault rule carries over.
 */
#include "ProbeSupport.hpp"

#include <Bench/Error.hpp>
#include <Bench/Faults.hpp>
#include <Bench/HostCode.hpp>
#include <GSRoot/HostSide.hpp>
#include <GSRoot/UniString.hpp>

#include <TestNames.hpp>
#include <gtest/gtest.h>

using namespace Bench;

namespace {

// Stands for a call that is not hit: Take returns nothing for it.
constexpr std::optional<GSErrCode> Works = std::nullopt;

// Builds a rule with the default effect. With calls left at 0 the rule lasts as long as its list
// of codes, so {-1, -2, -3} fails three calls and a single code fails one.
FaultRule Codes(std::vector<GSErrCode> codes, UInt32 passFirst = 0, UInt32 calls = 0, bool always = false) {
    return FaultRule{std::move(codes), passFirst, calls, always};
}

// The length of calls also decides how many calls the test takes. A closing Works is what proves
// that a rule has run out, so a case without one says nothing about its end.
struct RuleCase {
    const char* rule;
    std::function<void(Faults&)> arm;
    std::vector<std::optional<GSErrCode>> calls; // what the next calls of the operation get, in order
};

// Two kinds of rule meet here: one for the operation as a whole, set by FailNext, FailAlways and
// Arm, and one for a single numbered call, set by ArmCall. The later cases pin down how they act
// together.
std::vector<RuleCase> FaultRules() {
    constexpr Operation modify = Operation::ModifyAttribute;
    return {
        {"next call", [](Faults& f) { f.FailNext(modify, -5); }, {-5, Works, Works}},
        {"next three", [](Faults& f) { f.FailNext(modify, -5, 3); }, {-5, -5, -5, Works}},
        {"second only", [](Faults& f) { f.FailNext(modify, -5, 1, 1); }, {Works, -5, Works}},
        {"always", [](Faults& f) { f.FailAlways(modify, -5); }, {-5, -5, -5, -5}},
        {"re-armed replaces",
         [](Faults& f) {
             // Only the second arming counts: the next call gets -6 and the one after it works, so
             // nothing of the earlier endless rule is left.
             f.FailAlways(modify, -5);
             f.FailNext(modify, -6);
         },
         {-6, Works}},
        {"cleared",
         [](Faults& f) {
             // Without the Clear the two calls would get -5 and -7; that both work shows that it
             // drops the operation's rule and the single call's rule alike.
             f.FailAlways(modify, -5);
             f.ArmCall(modify, 2, Codes({-7}));
             f.Clear(modify);
         },
         {Works, Works}},
        {"zero calls arm nothing", [](Faults& f) { f.FailNext(modify, -5, 0); }, {Works}},
        {"codes in turn",
         [](Faults& f) {
             f.Arm(modify, Codes({-1, -2, -3}));
         },
         {-1, -2, -3, Works}},
        {"the last code goes on",
         [](Faults& f) {
             // One call passes, then three fail with only two codes to give: call 1 works, call 2
             // gets -1, call 3 gets -2, call 4 gets -2 again as the last code, and call 5 works.
             f.Arm(modify, Codes({-1, -2}, 1, 3));
         },
         {Works, -1, -2, -2, Works}},
        {"codes in turn, then always",
         [](Faults& f) {
             // The number of calls has to stay 0 here, because a rule that always fails is refused
             // when it also carries a count.
             f.Arm(modify, Codes({-1, -2}, 0, 0, true));
         },
         {-1, -2, -2, -2}},
        {"one call alone", [](Faults& f) { f.ArmCall(modify, 3, Codes({-7})); }, {Works, Works, -7, Works}},
        {"a call's rule wins over the operation's and uses its call up",
         [](Faults& f) {
             // The operation's rule covers calls 1 and 2. Call 2 answers with its own -7 but still
             // uses up the second -5, so call 3 works instead of getting a left-over failure.
             f.FailNext(modify, -5, 2);
             f.ArmCall(modify, 2, Codes({-7}));
         },
         {-5, -7, Works}},
        {"the operation's rule re-armed keeps the calls' rules",
         [](Faults& f) {
             // FailNext replaces the operation's rule and leaves numbered calls alone: call 1 gets
             // -5, calls 2 and 4 keep their own codes, and call 3 works.
             f.ArmCall(modify, 2, Codes({-7}));
             f.ArmCall(modify, 4, Codes({-8}));
             f.FailNext(modify, -5);
         },
         {-5, -7, Works, -8, Works}},
        {"calls count from the arming",
         [](Faults& f) {
             // Two calls are used up before the arming. Were calls counted from the start, call 1
             // would already be past and the rule would never hit; counted from the arming, it is
             // the next one.
             f.Take(modify);
             f.Take(modify);
             f.ArmCall(modify, 1, Codes({-7}));
         },
         {-7, Works}},
    };
}

class BenchFaultRule : public testing::TestWithParam<RuleCase> {};

// Takes the calls one by one and compares each with the table. The GetAttribute call taken in
// every round must neither be hit nor move the count for ModifyAttribute.
TEST_P(BenchFaultRule, RulesFailTheCallsTheyNameWithTheirCodesInTurn) {
    const RuleCase& each = GetParam();
    constexpr Operation modify = Operation::ModifyAttribute;
    Faults faults;
    each.arm(faults);
    for (std::size_t call = 0; call < each.calls.size(); ++call) {
        EXPECT_EQ(faults.Take(Operation::GetAttribute), std::nullopt) << "another operation is never hit";
        const std::optional<Injection> injection = faults.Take(modify);
        EXPECT_EQ(injection.has_value(), each.calls[call].has_value()) << "call " << call + 1;
        // If only one side holds a code, the check above has already reported it; reading the
        // empty side would be undefined behaviour.
        if (injection && each.calls[call]) {
            EXPECT_EQ(injection->code, *each.calls[call]) << "call " << call + 1;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, BenchFaultRule, testing::ValuesIn(FaultRules()),
                         TestNames::ByMember<&RuleCase::rule>());

// The message is a fragment looked for anywhere in the error's text, so the wording around it may
// change.
struct RefusedRule {
    const char* rule;
    std::function<void(Faults&)> arm;
    const char* message;
};

// Each rule either contradicts itself or asks for something its operation cannot give, such as an
// index from a service that writes none. The reason must come at arming time, not when the call is
// hit.
std::vector<RefusedRule> RefusedRules() {
    return {
        {"no code", [](Faults& f) { f.Arm(Operation::GetAttribute, FaultRule{}); }, "needs a code"},
        {"always and a count", [](Faults& f) { f.Arm(Operation::GetAttribute, Codes({-5}, 0, 2, true)); },
         "takes no number of calls"},
        {"an index where none is written",
         [](Faults& f) {
             f.Arm(Operation::ModifyAttribute, FaultRule{{-5}, 0, 0, false, FaultEffect::WritesIndex, -1});
         },
         "HostModifyAttribute writes no index"},
        {"records where none are delivered",
         [](Faults& f) {
             f.Arm(Operation::GetAttribute, FaultRule{{-5}, 0, 0, false, FaultEffect::DeliversFirst, 2});
         },
         "HostGetAttribute delivers no records"},
        {"call 0", [](Faults& f) { f.ArmCall(Operation::GetAttribute, 0, Codes({-5})); }, "count from 1"},
        {"two codes for one call",
         [](Faults& f) {
             f.ArmCall(Operation::GetAttribute, 1, Codes({-5, -6}));
         },
         "takes one code"},
    };
}

class BenchFaultRefusal : public testing::TestWithParam<RefusedRule> {};

TEST_P(BenchFaultRefusal, ARuleThatCannotBeIsRefusedWithItsReason) {
    const RefusedRule& each = GetParam();
    Faults faults;
    try {
        each.arm(faults);
        // Reached only when arming did not throw; without it, a rule wrongly accepted would slip
        // past the check of the message.
        ADD_FAILURE() << "armed";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find(each.message), std::string::npos) << error.what();
    }
    // A refused rule must leave nothing behind. These two operations are the ones the table arms.
    EXPECT_FALSE(faults.IsArmed(Operation::GetAttribute));
    EXPECT_FALSE(faults.IsArmed(Operation::ModifyAttribute));
}

INSTANTIATE_TEST_SUITE_P(, BenchFaultRefusal, testing::ValuesIn(RefusedRules()),
                         TestNames::ByMember<&RefusedRule::rule>());

// Goes through the effects that let a failing call leave something behind: delivering some
// records, doing its work, or writing a chosen index. Each call still returns -5, so a module that
// looks only at the code and one that trusts the output can be told apart.
TEST(BenchFaults, AHitCallCanWorkWriteAnIndexOrDeliverItsFirstRecordsAndStillFail) {
    BenchTest::RunningProbe probe(BenchTest::SmallProject());
    const API_ServiceTable& table = probe.Table();
    // No calls pass first and the count is 0, so one code means one failing call. The value is the
    // number of records for DeliversFirst and the index for WritesIndex; DoesItsWork is given 0.
    const auto rule = [](FaultEffect effect, Int32 value) {
        return FaultRule{{-5}, 0, 0, false, effect, value};
    };

    probe.host.ArmFault(Operation::EnumerateAttributes, rule(FaultEffect::DeliversFirst, 2));
    int delivered = 0;
    // The counter travels through userData instead of a capture, because only a lambda without
    // captures converts to a plain function pointer.
    const auto count = [](API_Attribute*, void* userData) {
        ++*static_cast<int*>(userData);
        return NoError;
    };
    EXPECT_EQ(table.enumerateAttributes(API_LayerID, count, &delivered), -5);
    EXPECT_EQ(delivered, 2) << "two of the three layers, then the code";
    BenchTest::HasLine(probe.host, LineKind::Service,
                       "HostEnumerateAttributes(type 1) -> 0xFFFFFFFB = -5, injected after 2 records stopped "
                       "after 2 of 3");

    // Starts at 0, so the 1 read back after the failing call must have been written by the
    // service.
    API_AttributeIndex current = 0;
    probe.host.ArmFault(Operation::GetCurrentLayerCombination, rule(FaultEffect::DoesItsWork, 0));
    EXPECT_EQ(table.getCurrentLayerCombination(&current), -5);
    EXPECT_EQ(current, 1) << "the index is written all the same";
    // The variable holds 1 from the call before, so -1 can only come from the rule.
    probe.host.ArmFault(Operation::GetCurrentLayerCombination, rule(FaultEffect::WritesIndex, -1));
    EXPECT_EQ(table.getCurrentLayerCombination(&current), -5);
    EXPECT_EQ(current, -1);
    BenchTest::HasLine(probe.host, LineKind::Service, "-> 0xFFFFFFFB = -5, injected, index -1 written");

    const API_AttributeIndex second = 2;
    // Calls count from the arming, so 1 means the very next call to this service.
    probe.host.ArmFaultOnCall(Operation::SetCurrentLayerCombination, 1, rule(FaultEffect::DoesItsWork, 0));
    EXPECT_EQ(table.setCurrentLayerCombination(&second), -5);
    EXPECT_EQ(probe.host.GetProject().CurrentCombination(), 2) << "the call did its work";

    // The header keeps only a pointer to the name, so this string has to live until the call below
    // has returned.
    GS::UniString name("Neu");
    API_Attribute created{};
    created.header.typeID = API_LayerCombID;
    created.header.uniStringNamePtr = &name;
    // The caller gets index 9 although no such combination is made: the project still holds its
    // two.
    probe.host.ArmFault(Operation::CreateAttribute, rule(FaultEffect::WritesIndex, 9));
    EXPECT_EQ(table.createAttribute(&created, nullptr), -5);
    EXPECT_EQ(created.header.index, 9);
    EXPECT_EQ(probe.host.GetProject().Combinations().size(), 2u) << "nothing was created";
}

// The same call is made three times under a rule for two. The first two return the code and leave
// combination 1 current; the third works and switches to 2, which shows both that a plain fault
// skips the work and that the rule runs out.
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

// Unlike an injected fault, this changes the table the module is given: it is handed over again
// with 11 of 12 services, and a call to the missing one gets the code for an emptied slot.
TEST(BenchFaults, ATakenOutServiceAnswersAsAnEmptySlotAndTheCallShows) {
    BenchTest::RunningProbe probe(BenchTest::SmallProject());
    // Start-up has already written a hand-over of its own; the searches begin here so that such
    // earlier lines cannot pass for new ones.
    const std::size_t mark = probe.host.GetTranscript().Size();
    probe.host.RemoveService(Operation::GetCurrentLayerCombination);

    probe.host.RunMenu(32500);
    BenchTest::HasLine(probe.host, LineKind::Log, "probe: current combination 0, code -2130312313", mark);
    BenchTest::HasLine(probe.host, LineKind::Service,
                       "HostGetCurrentLayerCombination(emptied slot) -> 0x81060387 = -2130312313", mark);
    BenchTest::HasLine(probe.host, LineKind::Call,
                       "SetImportedFuncAddrs(11 of 12 services, no HostGetCurrentLayerCombination)", mark);

    // Putting the service back must reach the module as well, so the same menu command now reads
    // combination 1 with code 0.
    probe.host.RestoreService(Operation::GetCurrentLayerCombination);
    probe.host.RunMenu(32500);
    BenchTest::HasLine(probe.host, LineKind::Log, "probe: current combination 1, code 0", mark);
}

// Handing out a name shares the host's text: the module's string gets it without an allocation, so an armed
// failure waits for the module's own next one.
TEST(BenchFaults, AnAttributesNameReachesTheModuleWithoutAnAllocation) {
    BenchTest::RunningProbe probe(BenchTest::SmallProject());
    // Starts with a different text, so that the comparison below proves the service replaced it.
    GS::UniString name("vorher");
    API_Attribute attribute{};
    attribute.header.typeID = API_LayerCombID;
    attribute.header.index = 2;
    attribute.header.uniStringNamePtr = &name;

    // Set to hit the very next allocation. Had handing out the name allocated anything, the
    // failure would have been used up and would no longer be armed below.
    probe.host.FailNthAllocation(1);
    EXPECT_EQ(probe.Table().getAttribute(&attribute), NoError);
    EXPECT_EQ(name, "Dachgeschoss");
    EXPECT_TRUE(GS::IsAllocationFailureArmed());
    // The armed failure is still waiting at this point; left in place, it would strike some later
    // allocation that has nothing to do with this test.
    probe.host.FailNthAllocation(0);
}

TEST(BenchFaults, TheBenchsOwnFaultInsideAServiceFailsTheRunInsteadOfPassingForAHostAnswer) {
    // A listener that throws stands for any fault of the bench's own code while it serves a call.
    struct ThrowsOnce : TranscriptListener {
        // Limits the fault to one Service line, so that services called later, such as those
        // during the probe's teardown, are written down normally.
        bool thrown = false;
        void LineAdded(const Line& line) override {
            if (line.kind == LineKind::Service && !thrown) {
                thrown = true;
                throw std::logic_error("broken listener");
            }
        }
    } listener;
    BenchTest::RunningProbe probe(BenchTest::SmallProject());
    ASSERT_FALSE(probe.host.HasFailed());
    // Added only after start-up, so the exception comes from the one call below. The listener is
    // declared before the probe and therefore outlives the host that holds its address.
    probe.host.GetTranscript().AddListener(&listener);
    API_AttributeIndex current = 0;
    const GSErrCode code = probe.Table().getCurrentLayerCombination(&current);
    probe.host.GetTranscript().RemoveListener(&listener);

    // The exception must not travel into the module. The service turns it into an ordinary error
    // code, and the host remembers the failure so that the run cannot end as a success.
    EXPECT_EQ(code, APIERR_BADPARS) << "the module gets an answer";
    EXPECT_TRUE(probe.host.HasFailed()) << "but the run has failed";
    EXPECT_EQ(probe.host.FailureReason(),
              "the bench host failed in HostGetCurrentLayerCombination: broken listener");
    BenchTest::HasLine(probe.host, LineKind::Failure,
                       "the bench host failed in HostGetCurrentLayerCombination");
}

} // namespace
