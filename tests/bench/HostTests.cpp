// What the host sends the module while it runs, and what it writes down of it.
#include "ProbeSupport.hpp"

#include <Bench/Events.hpp>
#include <Bench/ProjectFile.hpp>
#include <DG/Driver.hpp>

#include <TestNames.hpp>
#include <gtest/gtest.h>

using namespace Bench;
using BenchTest::HasLine;
using BenchTest::RunningProbe;
using BenchTest::SmallProject;

namespace {

// The event is text for ParseProjectEvent: a name, a hex or a decimal number. The expected line is
// looked for among the Log lines when the event is delivered and among the Notes when it is not.
struct EventDelivery {
    const char* event;
    bool force;
    bool delivered;
    const char* line;
};

// The mask 0x000C00E7 contains 0x40, 0x80000 and both bits of 0x3, but not 0x100. The last case is
// that same event written as 256, and it gets through only because it is forced.
std::vector<EventDelivery> EventDeliveries() {
    return {
        {"close-project", false, true, "probe: event 0x00000040 param 0"},
        {"0x80000", false, true, "probe: event 0x00080000 param 0"},
        {"0x00000003", false, true, "probe: event 0x00000003 param 0"},
        {"0x100", false, false, "event 0x00000100 not sent: not in the module's mask 0x000C00E7"},
        {"256", true, true, "probe: event 0x00000100 param 0"},
    };
}

class BenchHostEvent : public testing::TestWithParam<EventDelivery> {};

TEST_P(BenchHostEvent, EventsGoToTheHandlerByValueOrNameWhenSubscribed) {
    const EventDelivery& each = GetParam();
    RunningProbe probe;
    const std::optional<API_NotifyEventID> event = ParseProjectEvent(each.event);
    ASSERT_TRUE(event.has_value());
    // No value means the event was not sent, which keeps that case apart from a handler that ran
    // and returned 0.
    const std::optional<GSErrCode> result = probe.host.SendEvent(*event, 0, each.force);
    EXPECT_EQ(result.has_value(), each.delivered);
    HasLine(probe.host, each.delivered ? LineKind::Log : LineKind::Note, each.line);
}

INSTANTIATE_TEST_SUITE_P(, BenchHostEvent, testing::ValuesIn(EventDeliveries()),
                         TestNames::ByMember<&EventDelivery::event>());

TEST(BenchHost, EventsAreNamedAndReadByTheirNames) {
    EXPECT_EQ(ParseProjectEvent("closing"), std::nullopt);
    EXPECT_EQ(FormatProjectEvent(0x2), "0x00000002 open-project");
}

// The order is the point: the module hears of the closing (0x40) before the new project is noted
// as opened, and of the opening (0x2) only after it.
TEST(BenchHost, OpeningAnotherProjectClosesTheOldOneFirst) {
    RunningProbe probe(SmallProject());
    const std::size_t mark = probe.host.GetTranscript().Size();
    probe.host.OpenProject(SampleProject());
    std::vector<std::string> seen;
    for (std::size_t i = mark; i < probe.host.GetTranscript().Size(); ++i) {
        const Line& line = probe.host.GetTranscript().Lines()[i];
        // Keeps the probe's own log and the host's notes; lines of other kinds lie in between and
        // would upset the count of three.
        if (line.kind == LineKind::Log || line.kind == LineKind::Note)
            seen.push_back(line.text);
    }
    // Stops the test here if the count is wrong, since the lines below index into the list.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], "probe: event 0x00000040 param 0");
    EXPECT_EQ(seen[1].rfind("project opened: 14 layers, 6 layer combinations, current \"Erdgeschoss\"", 0),
              0u)
        << seen[1];
    EXPECT_EQ(seen[2], "probe: event 0x00000002 param 0");
    EXPECT_NE(probe.host.GetProject().FindLayer(GS::UniString("Möblierung")), nullptr);
}

// The result byte is an output the module may leave alone, so the host reports whether it was
// written as well as its value. Message 7 writes 1, message 2 leaves it untouched.
TEST(BenchHost, PaletteMessagesReachTheRegisteredWindowWithTheResultByte) {
    RunningProbe probe;
    const PaletteMessageResult visible = probe.host.SendPaletteMessage(7);
    EXPECT_EQ(visible.result, NoError);
    EXPECT_TRUE(visible.resultByteWritten);
    EXPECT_EQ(visible.resultByte, 1);
    HasLine(probe.host, LineKind::Return, "PaletteControlCallback -> 0, result byte 1");

    // The second argument picks the window registered as 4711; the third is passed on to the
    // module, which logs it as ref 99.
    const PaletteMessageResult other = probe.host.SendPaletteMessage(2, 4711, 99);
    EXPECT_FALSE(other.resultByteWritten);
    HasLine(probe.host, LineKind::Log, "probe: palette ref 99 message 2");
    HasLine(probe.host, LineKind::Return, "PaletteControlCallback -> 0, result byte untouched");
    EXPECT_THROW(probe.host.SendPaletteMessage(1, 12), Error) << "no window 12 is registered";
}

// A menu can be found by its number or by its visible text. The command also makes the probe set
// its item's flags, so those are looked at after the run.
TEST(BenchHost, MenusRunByIdOrTextAndTheirFlagsAreShown) {
    RunningProbe probe(SmallProject());
    EXPECT_EQ(probe.host.RunMenu("Probe"), NoError);
    HasLine(probe.host, LineKind::Log, "probe: menu 32500 item 1");
    HasLine(probe.host, LineKind::Menu, "\"Probe\" flags 2");
    EXPECT_EQ(probe.host.FindMenu(32500)->itemFlags, API_MenuItemChecked);
    EXPECT_EQ(probe.host.FindMenu("Probe^10001^E3^ES"), nullptr) << "the suffix is not part of the text";
    EXPECT_THROW(probe.host.RunMenu(32599), Error);
    // EXPECT_THROW cannot look at the message, so the error is caught by hand. Its text has to
    // list the menus that do exist.
    try {
        probe.host.RunMenu("Quillmere...");
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(),
                     "no menu item reads \"Quillmere...\" (menus: \"Probe\", \"Zweites Menü\")");
    }
}

TEST(BenchHost, AlertsAppearWithTheirTextsAfterSubstitution) {
    RunningProbe probe;
    // The alert blocks inside RunMenu until something answers it, so the step that presses button
    // 1 has to be in place first. The step source belongs to the toolkit and not to this host,
    // which is why the previous one is put back.
    DG::Driver::StepSource previous = DG::Driver::SetStepSource([] {
        DG::Driver::WindowRef::Front().Acknowledge(1);
        return true;
    });
    probe.host.RunMenu(32501);
    DG::Driver::SetStepSource(previous);
    HasLine(probe.host, LineKind::Alert,
            "31900 title \"Probe - eins\" main \"Hauptsache eins\" detail \"Einzelheiten\" buttons \"OK\"");
    HasLine(probe.host, LineKind::Alert, "31900 acknowledged with button 1 \"OK\"");
    HasLine(probe.host, LineKind::Log, "probe: alert answered 1");
    EXPECT_FALSE(probe.host.HasFailed());
}

// Runs the same alert as the test above without setting a step that answers it. The run must fail,
// yet no violation may be recorded, because the module broke no rule.
TEST(BenchHost, AModalLeftWithoutAUserActionFailsTheRun) {
    RunningProbe probe;
    probe.host.RunMenu(32501);
    EXPECT_TRUE(probe.host.HasFailed());
    EXPECT_FALSE(probe.host.FirstViolation().has_value())
        << "the toolkit's failure is not the module's fault";
    // Ends the test if no failure was recorded, as the next line reads the value.
    ASSERT_TRUE(probe.host.FirstToolkitFailure().has_value());
    HasLine(probe.host, LineKind::Failure, *probe.host.FirstToolkitFailure());
}

// Two probes in turn: the first is unloaded without a release, which earns a note; the second is
// released properly, after which menus, events and palette messages all throw.
TEST(BenchHost, UnloadingWithoutReleaseIsNotedAndAfterReleaseNothingRuns) {
    {
        // The inner block ends this probe's life before the second one is loaded.
        RunningProbe probe;
        probe.host.Unload();
        HasLine(probe.host, LineKind::Note, "unloading without ReleaseAddOn");
    }
    RunningProbe probe;
    EXPECT_EQ(probe.host.Release(), NoError);
    // The module takes its window off during its own release, a service that is still allowed in
    // that phase.
    HasLine(probe.host, LineKind::Service, "HostUnregisterModelessWindow(ref 4711) -> 0");
    EXPECT_EQ(probe.host.GetPhase(), Phase::Released);
    EXPECT_THROW(probe.host.RunMenu(32500), Error);
    EXPECT_THROW(probe.host.SendEvent(ProjectEvent_Open), Error);
    EXPECT_THROW(probe.host.SendPaletteMessage(7), Error);
}

// The step source runs while the alert is open, that is, while RunMenu is still inside the module.
// Unloading then would take away the code the call has to return to, so both attempts must be
// refused.
TEST(BenchHost, TheModuleIsNeitherReleasedNorUnloadedFromInsideACallIntoIt) {
    RunningProbe probe;
    std::vector<std::string> refusals;
    DG::Driver::StepSource previous = DG::Driver::SetStepSource([&] {
        for (const auto& step : {std::function<void()>([&] { probe.host.Release(); }),
                                 std::function<void()>([&] { probe.host.Unload(); })}) {
            // Caught within the step, so the refusals do not travel through the toolkit and the
            // module, and the alert still gets its answer below.
            try {
                step();
            } catch (const Error& error) {
                refusals.push_back(error.what());
            }
        }
        DG::Driver::WindowRef::Front().Acknowledge(1);
        return true;
    });
    probe.host.RunMenu(32501);
    DG::Driver::SetStepSource(previous);
    // Each refusal appears exactly once, release first; a second run of the step would have added
    // two more.
    EXPECT_EQ(refusals,
              (std::vector<std::string>{"cannot release the module while a call into it is running",
                                        "cannot unload the module while a call into it is running"}));
    EXPECT_EQ(probe.host.GetPhase(), Phase::Running);
}

} // namespace
