/*
 * Runs one step of a test repeatedly, each time in a world that `arrange` has just built, with a
 * different allocation or host call failing. The step arms the switch it is given, the sweep
 * disarms it if the step has not, and only then do the checks run, so that they work without a
 * fault. The allocation sweep has no list to go by and continues until a run ends with its fault
 * unused. The host-call sweep first records a run without a fault and then fails the recorded
 * calls one after the other, which requires the step to make the same calls each time.
 */
#include "FaultSweep.hpp"

#include <GSRoot/HostSide.hpp>
#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <vector>

namespace AddOnTest {

namespace {

// An allocation sweep that has not ended by then is taken for a step that never stops allocating.
constexpr std::size_t MostAllocations = 5000;

// Makes the allocation numbered `ordinal`, counted from Arm, fail. The destructor disarms too, so
// a step that leaves by an exception cannot pass the fault on to later code.
class AllocationFault : public FaultSwitch {
public:
    AllocationFault(Bench::Host& host, std::size_t ordinal) : host(host), ordinal(ordinal) {}
    ~AllocationFault() override { Disarm(); }

    void Arm() override {
        host.FailNthAllocation(ordinal);
        armed = true;
    }
    // May be called by the step, the sweep and the destructor in turn. Only the first call after
    // Arm acts, so a later one cannot overwrite `hit`.
    void Disarm() override {
        if (!armed)
            return;
        // Read before the reset below: a failure that is still armed has not met its allocation,
        // and after the reset that could no longer be told.
        hit = !GS::IsAllocationFailureArmed();
        host.FailNthAllocation(0);
        armed = false;
    }
    bool Hit() const { return hit; }

private:
    Bench::Host& host;
    std::size_t ordinal;
    bool armed = false;
    bool hit = false;
};

// The operation a transcript line stands for, taken from the text before "(". Lines of other kinds
// and service lines that begin with a space give none, so they do not count as calls.
std::optional<Bench::Operation> OperationOfLine(const Bench::Line& line) {
    if (line.kind != Bench::LineKind::Service || line.text.rfind(' ', 0) == 0)
        return std::nullopt;
    return Bench::ParseOperation(line.text.substr(0, line.text.find('(')));
}

// Without an ordinal it only records the host calls between Arm and Disarm; with one it makes that call fail.
class HostCallFault : public FaultSwitch {
public:
    // `calls` is the list from the recording run. It is not copied and must outlive this object;
    // it may be null only with ordinal 0, where it is never read.
    HostCallFault(Bench::Host& host, const std::vector<Bench::Operation>* calls, std::size_t ordinal,
                  GSErrCode code)
        : host(host), calls(calls), ordinal(ordinal), code(code) {}
    ~HostCallFault() override { Disarm(); }

    void Arm() override {
        from = host.GetTranscript().Size();
        armed = true;
        if (ordinal == 0)
            return;
        // The bench counts calls per operation, while `ordinal` counts across all of them, so it
        // is converted. With the recorded calls A, B, A and ordinal 3, the failing operation is A
        // and `nth` becomes 2.
        const Bench::Operation failing = (*calls)[ordinal - 1];
        UInt32 nth = 0;
        for (std::size_t i = 0; i < ordinal; ++i)
            nth += (*calls)[i] == failing ? 1 : 0;
        Bench::FaultRule rule;
        rule.codes = {code};
        host.ArmFaultOnCall(failing, nth, rule);
    }
    void Disarm() override {
        if (!armed)
            return;
        armed = false;
        // What happened is read back from the transcript lines written since Arm. The text ",
        // injected" in a call's line shows that the fault was answered there.
        const std::vector<Bench::Line>& lines = host.GetTranscript().Lines();
        for (std::size_t i = from; i < lines.size(); ++i) {
            if (const auto operation = OperationOfLine(lines[i])) {
                made.push_back(*operation);
                hit = hit || lines[i].text.find(", injected") != std::string::npos;
            }
        }
        // Takes back a fault that was not reached, which could otherwise strike during the checks.
        if (ordinal != 0)
            host.ClearFault((*calls)[ordinal - 1]);
    }
    const std::vector<Bench::Operation>& Made() const { return made; }
    bool Hit() const { return hit; }

private:
    Bench::Host& host;
    const std::vector<Bench::Operation>* calls;
    std::size_t ordinal;
    GSErrCode code;
    std::size_t from = 0;
    bool armed = false;
    bool hit = false;
    std::vector<Bench::Operation> made;
};

// A step with 12 allocations gives 13 runs: the first 12 each lose one allocation, and the 13th
// completes and ends the sweep. Names and traces are built before the step arms the fault, so
// their own allocations are not counted.
void SweepAllocations(const FaultSweep& sweep) {
    for (std::size_t n = 1; n <= MostAllocations; ++n) {
        InjectedFault fault{InjectedFault::Kind::Allocation, n,
                            sweep.name + ", allocation " + std::to_string(n)};
        SCOPED_TRACE(fault.name);
        Bench::Host& host = sweep.arrange();
        AllocationFault injected(host, n);
        try {
            sweep.step(host, injected);
        } catch (const std::bad_alloc&) {
            // The toolkit's driver ran out before the user's action reached the module.
        }
        injected.Disarm();
        fault.hit = injected.Hit();
        sweep.check(host, fault);
        // This run went through without a failure. If it was already the first, the step never
        // armed the fault or allocated nothing, and the sweep would have tested nothing.
        if (!fault.hit) {
            EXPECT_GT(n, 1u) << "memory ran out at least once";
            return;
        }
    }
    ADD_FAILURE() << sweep.name << ": still allocating after " << MostAllocations << " allocations";
}

void SweepHostCalls(const FaultSweep& sweep) {
    std::vector<Bench::Operation> calls;
    {
        InjectedFault none{InjectedFault::Kind::HostCall, 0, sweep.name + ", no host call failing"};
        SCOPED_TRACE(none.name);
        Bench::Host& host = sweep.arrange();
        HostCallFault recording(host, nullptr, 0, sweep.hostCode);
        sweep.step(host, recording);
        recording.Disarm();
        // Copied out, because the recorder ends with this block and the runs below need the list.
        calls = recording.Made();
        sweep.check(host, none);
    }
    // With an empty list the loop below would not run once, and the sweep would pass unnoticed.
    EXPECT_FALSE(calls.empty()) << sweep.name << ": the step calls the host";
    for (std::size_t n = 1; n <= calls.size(); ++n) {
        InjectedFault fault{InjectedFault::Kind::HostCall, n,
                            sweep.name + ", host call " + std::to_string(n) + " (" +
                                Bench::OperationName(calls[n - 1]) + ")"};
        SCOPED_TRACE(fault.name);
        Bench::Host& host = sweep.arrange();
        HostCallFault injected(host, &calls, n, sweep.hostCode);
        sweep.step(host, injected);
        injected.Disarm();
        fault.hit = injected.Hit();
        // A miss means that this run took another path than the recorded one, so the ordinal no
        // longer names the call in the trace.
        EXPECT_TRUE(fault.hit) << "the step makes the same calls up to the failing one";
        sweep.check(host, fault);
    }
}

} // namespace

void RunUnderEveryFault(const FaultSweep& sweep) {
    SweepAllocations(sweep);
    SweepHostCalls(sweep);
}

} // namespace AddOnTest
