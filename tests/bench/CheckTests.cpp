// The misbehaviour checks, each shown with a probe built to commit exactly that misbehaviour.
#include "ProbeSupport.hpp"

#include <Bench/Events.hpp>

#include <TestNames.hpp>
#include <TestPlatform.hpp>
#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <functional>

using namespace Bench;
using BenchTest::HasLine;
using BenchTest::ProbePath;

namespace {

// Puts back what the misbehaving probes change, so that the next test starts clean.
void RestoreProcessState() {
    std::setlocale(LC_ALL, "C");
#if defined(SIGUSR2)
    std::signal(SIGUSR2, SIG_DFL);
#endif
    TestPlatform::UnsetEnvironment("QMR_PROBE_WAS_HERE");
}

// The violation is an owning string because the locale case joins its text at run time; a plain
// pointer to that text would dangle once the table is built.
struct Misbehaviour {
    const char* probe;
    std::function<void(Host&)> provoke;
    std::string violation;
};

// Each probe misbehaves in one particular handler, so the provoking step has to reach that
// handler: a menu command, a project event or a palette message. The texts must match in full.
// Error codes appear in hex and as the same 32 bits read with a sign, so 0x81060002 is also
// -2130313214.
std::vector<Misbehaviour> Misbehaviours() {
    return {
        {"bench-probe-locale", [](Host& host) { host.RunMenu(32500); },
         "MenuCommandHandler left process-wide state changed: the locale changed from \"C\" to \"" +
             std::string(TestPlatform::OtherLocale) + "\""},
        // A signal's handler on POSIX; a Windows process has no signal handlers to ask for, but standard
        // handles a module may point elsewhere (the probe puts it back when it is unloaded).
        TestPlatform::IsWindows
            ? Misbehaviour{"bench-probe-standard-handle",
                           [](Host& host) { host.SendEvent(ProjectEvent_Save); },
                           "ProjectEventHandler left process-wide state changed: the standard error handle "
                           "changed"}
            : Misbehaviour{"bench-probe-signal", [](Host& host) { host.SendEvent(ProjectEvent_Save); },
                           "ProjectEventHandler left process-wide state changed: the handler of signal 12 "
                           "(SIGUSR2) "
                           "changed"},
        {"bench-probe-environment", [](Host& host) { host.SendPaletteMessage(3); },
         "PaletteControlCallback left process-wide state changed: the environment changed: "
         "+QMR_PROBE_WAS_HERE=1"},
        {"bench-probe-throws", [](Host& host) { EXPECT_EQ(host.RunMenu(32500), APIERR_BADPARS); },
         "an exception escaped from MenuCommandHandler: probe gave up"},
        {"bench-probe-thread", [](Host& host) { host.RunMenu(32500); },
         "HostGetCurrentLayerCombination called from a thread other than the host's"},
        {"bench-probe-returns-error", [](Host& host) { host.SendEvent(ProjectEvent_Open); },
         "ProjectEventHandler returned 0x81060002 = -2130313214 (APIERR_BADPARS); handlers return 0"},
    };
}

class BenchCheck : public testing::TestWithParam<Misbehaviour> {};

// One provoked call must leave the same text in three places: the first violation, the failure
// reason and a Check line of the transcript. That the host has not failed after loading ties the
// violation to the provoked call rather than to the start-up.
TEST_P(BenchCheck, EachMisbehaviourIsCaughtKeptAndShown) {
    const Misbehaviour& each = GetParam();
    // The locale case expects a change from "C", and a probe that sets a value already in place
    // would change nothing, so the state has to be put back before the probe runs and not only
    // afterwards.
    RestoreProcessState();
    Host host(BenchTest::SmallProject());
    host.Load(ProbePath(each.probe));
    EXPECT_FALSE(host.HasFailed()) << "loading went well: " << host.FailureReason().value_or("");
    each.provoke(host);
    EXPECT_EQ(host.FirstViolation().value_or("(none)"), each.violation);
    EXPECT_EQ(host.FailureReason().value_or("(none)"), each.violation);
    HasLine(host, LineKind::Check, "violation: " + each.violation);
    // The module is released and unloaded before the state is put back, so nothing it does on its
    // way out can disturb the restored state.
    host.Release();
    host.Unload();
    RestoreProcessState();
}

// GoogleTest wants distinct names within a suite, and these come from the probe's name, so a
// second case for the same probe would clash.
INSTANTIATE_TEST_SUITE_P(, BenchCheck, testing::ValuesIn(Misbehaviours()),
                         TestNames::ByMember<&Misbehaviour::probe>());

// The probe calls services in three wrong phases: while it describes itself, initializes and is
// released. FirstViolation keeps the earliest, while the later ones still get their own Check line
// and are counted.
TEST(BenchChecks, ServicesOutsideTheirPhaseAreRefusedAndTheFirstIsKept) {
    Host host(BenchTest::SmallProject());
    host.Load(ProbePath("bench-probe-phase"));
    EXPECT_EQ(host.FirstViolation().value_or(""),
              "HostGetCurrentLayerCombination called inside DescribeAddOn (allowed only while running)");
    HasLine(host, LineKind::Service,
            "HostGetCurrentLayerCombination() -> 0x81060002 = -2130313214 (APIERR_BADPARS), refused");
    HasLine(
        host, LineKind::Check,
        "violation: ACAPI_Register_Menu called inside Initialize (allowed only inside RegisterInterface)");
    EXPECT_EQ(host.FindMenu(32502), nullptr) << "a refused call does nothing";
    // ReleaseAddOn runs only here, so the third violation cannot be looked for any earlier.
    host.Release();
    HasLine(host, LineKind::Check,
            "violation: HostSetMenuItemFlags called inside ReleaseAddOn (allowed only while running)");
    EXPECT_EQ(host.ViolationCount(), 3u);
}

// Compares PhaseRefusal with the expected phases for each pair of operation and phase, so a
// service allowed too widely fails just as one allowed too narrowly does.
TEST(BenchChecks, EachServiceIsAllowedInItsPhasesOnly) {
    // Written out by hand: a phase added to the enumeration is not tested until it is added here
    // too.
    const Phase phases[] = {Phase::NotLoaded,  Phase::Loading,     Phase::Loaded,       Phase::HandedOver,
                            Phase::Describing, Phase::Registering, Phase::Initializing, Phase::Running,
                            Phase::Releasing,  Phase::Released,    Phase::Unloading};
    // The return type is spelled out because a lambda cannot deduce one from a braced list.
    const auto allowedIn = [](Operation operation) -> std::vector<Phase> {
        switch (operation) {
        case Operation::RegisterMenu:
            return {Phase::Registering};
        case Operation::InstallMenuHandler:
        case Operation::CatchProjectEvent:
        case Operation::RegisterModelessWindow:
            return {Phase::Initializing};
        case Operation::UnregisterModelessWindow:
            return {Phase::Running, Phase::Releasing};
        // An operation without a case of its own is expected to be allowed while running and in no
        // other phase. A new operation with other rules therefore fails this test until it gets
        // its case.
        default:
            return {Phase::Running};
        }
    };
    for (const Operation operation : AllOperations()) {
        const std::vector<Phase> allowed = allowedIn(operation);
        for (const Phase phase : phases) {
            const bool expected = std::find(allowed.begin(), allowed.end(), phase) != allowed.end();
            // PhaseRefusal returns a reason when the call is refused and nothing when it is
            // allowed, hence the negation.
            EXPECT_EQ(!PhaseRefusal(operation, phase).has_value(), expected)
                << OperationName(operation) << " " << PhaseName(phase);
        }
    }
}

// The counterpart of the misbehaviour cases: a probe that keeps the rules goes through a menu
// command, events, palette messages, release and unloading, and none of the checks may raise a
// false alarm.
TEST(BenchChecks, AWellBehavedModuleLeavesNoViolation) {
    RestoreProcessState();
    Host host(BenchTest::SmallProject());
    host.Load(ProbePath("bench-probe"));
    host.RunMenu(32500);
    // Without force, an event outside the module's mask is noted and not sent, so going through
    // all the named ones is no violation either.
    for (const NamedProjectEvent& event : NamedProjectEvents())
        host.SendEvent(event.value);
    for (API_PaletteMessageID message = 1; message <= 7; ++message)
        host.SendPaletteMessage(message);
    host.AsUser([] {});
    host.Release();
    host.Unload();
    // Asked after unloading, so that the release and the unloading are covered as well. The whole
    // transcript is printed on failure, since the reason alone does not show which calls led up to
    // it.
    EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("") << "\n"
                                   << host.GetTranscript().Text();
}

} // namespace
