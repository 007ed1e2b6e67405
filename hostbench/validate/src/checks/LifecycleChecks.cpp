// Lifecycle: the module loaded and unloaded again and again, unloaded without a release, and its entry points
// called twice, out of order and after the release.
#include "CheckGroups.hpp"
#include "ResourceUsage.hpp"
#include "Steps.hpp"

#include <Bench/Events.hpp>
#include <Bench/ProjectFile.hpp>

#include <span>

namespace Validate {

namespace {

using StepList = std::vector<std::pair<std::string, std::function<std::optional<std::string>()>>>;

// Runs the steps in list order through RunStep and hands back the first failure text, or nothing
// when all went through. The steps after a failure are not run, so a list that fails midway never
// reaches its own release or unloading.
std::optional<std::string> Run(CheckContext& context, Bench::Host& host, const StepList& steps) {
    for (const auto& [what, step] : steps)
        if (auto failure = RunStep(context, host, what, step))
            return failure;
    return std::nullopt;
}

// Turns a plain call into a step whose answer does not matter: whatever code the entry point
// returns is dropped and the step itself reports nothing. A failure can then come only from
// RunStep around it, or from an exception that the call throws. Steps that must judge an answer
// are written as their own lambdas instead.
std::function<std::optional<std::string>()> Ignoring(std::function<void()> call) {
    return [call = std::move(call)]() -> std::optional<std::string> {
        call();
        return std::nullopt;
    };
}

// A little work for a running module, so that what it builds on first use is built and torn down as well.
void Exercise(Bench::Host& host) {
    // A module that is not running gets no work. After a refused initialisation this step
    // therefore does nothing and counts as passed.
    if (host.GetPhase() != Bench::Phase::Running)
        return;
    // The project event goes only to a module that subscribed to it, as the bit in the event mask
    // shows.
    if ((host.EventMask() & Bench::ProjectEvent_Open) != 0)
        host.SendEvent(Bench::ProjectEvent_Open);
    // The loop walks a copy of the list, since a module may open or close windows while it handles
    // a message, and that would upset an iteration over the host's own list.
    for (const Bench::ModelessWindow& window : std::vector(host.ModelessWindows()))
        host.SendPaletteMessage(7, window.referenceId);
}

// Measured cycles for each level, without the warm-up. The last entry, 1000, is the figure that
// the text of lifecycle.cycles quotes for level 10, so the two must change together.
constexpr PerLevel<int> CycleCounts{{3, 5, 10, 20, 50, 100, 200, 400, 700, 1000}};
// The first cycles fill what the process keeps for good (the dynamic loader's caches, the allocator's pools).
constexpr int WarmUpCycles = 10;

// One whole cycle in the host. Nothing, or what went wrong.
std::optional<std::string> Cycle(CheckContext& context, Bench::Host& host, const std::string& what) {
    // One host serves all the cycles, so its transcript would pile up from cycle to cycle and be
    // counted as growth of the module.
    host.GetTranscript().Clear();
    if (auto why = LoadCleanly(context, host, what))
        return why;
    // The lambdas refer to the host by reference, which is sound because Run finishes with them
    // before this function returns. The cycle ends unloaded, which is the state the next one
    // starts from.
    return Run(context, host,
               {{what + ": a project event and a palette message", Ignoring([&] { Exercise(host); })},
                {what + ": ReleaseAddOn", Ignoring([&] { host.Release(); })},
                {what + ": unloading", Ignoring([&] { host.Unload(); })}});
}

// Warms up, takes a base sample, then runs the measured cycles and samples between them. The same
// host is used throughout, so what is compared is one process before and after many loads, not
// several hosts.
Outcome LoadCycles(CheckContext& context) {
    Bench::HostOptions quiet = CheckHostOptions();
    quiet.traceServiceCalls = false;
    const auto host = context.MakeHost(Bench::SampleProject(), quiet);
    const int cycles = CycleCounts.At(context.Level());
    // The total includes the warm-up. With 20 measured cycles, the warm-up is named 1 to 10 of 30
    // and the measured ones 11 to 30 of 30.
    const auto name = [cycles](int cycle) {
        return "cycle " + std::to_string(cycle) + " of " + std::to_string(cycles + WarmUpCycles);
    };
    for (int cycle = 1; cycle <= WarmUpCycles; ++cycle)
        if (const auto failure = Cycle(context, *host, name(cycle)))
            return FailedAt(context, *failure);
    // The base sample, taken after the warm-up and before measured cycle 1. The two vectors run in
    // parallel: the sample at an index was taken after the number of measured cycles at the same
    // index, here 0.
    UsageSamples usage{{ResourceUsage::Measure()}, {0}};
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        if (const auto failure = Cycle(context, *host, name(WarmUpCycles + cycle)))
            return FailedAt(context, *failure);
        // Both vectors must grow together, or a sample would be set against the wrong number of
        // cycles.
        if (SampleDue(cycle, cycles)) {
            usage.samples.push_back(ResourceUsage::Measure());
            usage.cyclesBefore.push_back(cycle);
        }
    }
    // The length of a segment in the message is a whole-number division, so it is rounded down
    // where the cycles do not divide evenly: 50 cycles in 4 segments would read as 12.
    if (const auto grown = Growth(usage))
        return Outcome::Fail("the process holds more after each " +
                             std::to_string(cycles / SegmentCount(cycles)) + " of " + std::to_string(cycles) +
                             " cycles: " + *grown);
    // There is always a last sample, because the base sample is in the vector from the start.
    const ResourceUsage& last = usage.samples.back();
    return Outcome::Pass(
        std::to_string(cycles) + " cycles after " + std::to_string(WarmUpCycles) +
        " to warm up: " + std::to_string(last.heapBlocks) + " heap blocks, " +
        std::to_string(last.openFiles) + " open files, " + std::to_string(last.mappedRegions) +
        (MappedRegionsJudged ? " mapped regions, " : " mapped regions (not judged: the sanitizer's), ") +
        std::to_string(last.threads) + " threads throughout");
}

// After a release, the host calls the entry points again and so initialises the module anew; it must work
// as before, and go when it is released and unloaded once more.
StepList AfterTheRelease(Bench::Host& h) {
    // The lambdas refer to the host itself, not to this function's parameter, so the list may be
    // returned, but the host must outlive it. The module file stays loaded and no table is handed
    // over anew: the module has to manage with what it got before the release. The list ends with
    // unloading, so whatever follows has to open the module file again.
    return {
        {"DescribeAddOn after the release", Ignoring([&h] { h.Describe(); })},
        {"RegisterInterface after the release", Ignoring([&h] { h.RegisterInterface(); })},
        {"Initialize after the release", Ignoring([&h] { h.Initialize(); })},
        {"a project event and a palette message after initialising again", Ignoring([&h] { Exercise(h); })},
        {"ReleaseAddOn once more", Ignoring([&h] { h.Release(); })},
        {"unloading", Ignoring([&h] { h.Unload(); })},
    };
}

// Takes the first list by value, so the caller's own list stays as it was, and puts the second
// behind it in order.
StepList Joined(StepList first, const StepList& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// A host that quits without releasing the module first: the module must go quietly, and load again.
Outcome UnloadWithoutRelease(CheckContext& context) {
    const auto host = context.MakeHost(Bench::SampleProject());
    if (const auto why = LoadCleanly(context, *host))
        return NotLoadedAsBefore(*why);
    // The second half repeats the load in the same host and process, so that anything the skipped
    // release left behind gets a chance to disturb it.
    const auto failure = Run(context, *host,
                             {{"a project event and a palette message", Ignoring([&] { Exercise(*host); })},
                              {"unloading without ReleaseAddOn", Ignoring([&] { host->Unload(); })},
                              {"loading again",
                               [&]() -> std::optional<std::string> {
                                   // Here the answer counts, so this step is not wrapped in
                                   // Ignoring: a load that is not clean becomes the failure text.
                                   if (auto why = LoadCleanly(context, *host, "loading again"))
                                       return "the module does not load again: " + *why;
                                   return std::nullopt;
                               }},
                              {"a project event and a palette message", Ignoring([&] { Exercise(*host); })},
                              {"ReleaseAddOn", Ignoring([&] { host->Release(); })},
                              {"unloading", Ignoring([&] { host->Unload(); })}});
    if (failure)
        return FailedAt(context, *failure);
    return Outcome::Pass("unloaded while running, then loaded, released and unloaded again");
}

// A host may call an entry point more than once, in another order, or after the release; the module must
// stay sound whatever it answers.
Outcome EntryPointsAgain(CheckContext& context) {
    const auto host = context.MakeHost(Bench::SampleProject());
    const std::filesystem::path& module = context.GetSettings().module;
    if (const auto why = LoadCleanly(context, *host))
        return NotLoadedAsBefore(*why);
    Bench::Host& h = *host;
    // Seven steps here and six from AfterTheRelease. The second Initialize comes with no release
    // in between, and the second ReleaseAddOn meets a module already released.
    const StepList twice = Joined(
        {
            {"DescribeAddOn while running", Ignoring([&] { h.Describe(); })},
            {"DescribeAddOn a second time", Ignoring([&] { h.Describe(); })},
            {"RegisterInterface a second time", Ignoring([&] { h.RegisterInterface(); })},
            {"Initialize a second time", Ignoring([&] { h.Initialize(); })},
            {"a project event and a palette message", Ignoring([&] { Exercise(h); })},
            {"ReleaseAddOn", Ignoring([&] { h.Release(); })},
            {"ReleaseAddOn a second time", Ignoring([&] { h.Release(); })},
        },
        AfterTheRelease(h));
    // Opens the module file first, because the list before it ended with unloading. Initialize
    // comes before RegisterInterface and DescribeAddOn last, the reverse of the usual order.
    const StepList outOfOrder = {
        {"loading the module file again", Ignoring([&] { h.Open(module); })},
        {"SetImportedFuncAddrs", Ignoring([&] { h.HandOver(); })},
        {"Initialize before RegisterInterface", Ignoring([&] { h.Initialize(); })},
        {"RegisterInterface after Initialize", Ignoring([&] { h.RegisterInterface(); })},
        {"DescribeAddOn last", Ignoring([&] { h.Describe(); })},
        {"a project event and a palette message", Ignoring([&] { Exercise(h); })},
        {"ReleaseAddOn", Ignoring([&] { h.Release(); })},
        {"unloading", Ignoring([&] { h.Unload(); })},
    };
    // The order of the two lists matters, as the second relies on the unloading at the end of the
    // first. A failure in the first ends the check before the second begins.
    for (const StepList* steps : {&twice, &outOfOrder})
        if (const auto failure = Run(context, h, *steps))
            return FailedAt(context, *failure);
    // The two lists hold 13 and 8 steps, so a full pass reports 21.
    return Outcome::Pass("each entry point twice, after the release and out of order: " +
                         std::to_string(twice.size() + outOfOrder.size()) + " steps without a fault");
}

// The service table the host hands over is the host's: it may reuse that memory at once. A module keeps its
// own copy; one that kept the host's pointer calls whatever the host wrote there since.
Outcome OwnTableCopy(CheckContext& context) {
    const auto host = context.MakeHost(Bench::SampleProject());
    const std::filesystem::path& module = context.GetSettings().module;
    Bench::Host& h = *host;
    // One step used twice, once right after the hand-over and once after the release.
    const auto overwrite = Ignoring([&] { h.OverwriteServiceTable(0x00); });
    // The load is spelled out step by step rather than left to LoadCleanly, because the
    // overwriting has to fall between SetImportedFuncAddrs and DescribeAddOn. From there on each
    // call into the module, including the second initialisation in AfterTheRelease, runs with the
    // host's copy already overwritten. With the joined six there are 15 steps.
    const StepList steps = Joined(
        {
            {"loading the module file", Ignoring([&] { h.Open(module); })},
            {"SetImportedFuncAddrs", Ignoring([&] { h.HandOver(); })},
            {"the host overwrites its copy of the table", overwrite},
            {"DescribeAddOn", Ignoring([&] { h.Describe(); })},
            {"RegisterInterface", Ignoring([&] { h.RegisterInterface(); })},
            {"Initialize", Ignoring([&] { h.Initialize(); })},
            {"a project event and a palette message", Ignoring([&] { Exercise(h); })},
            {"ReleaseAddOn", Ignoring([&] { h.Release(); })},
            {"the host overwrites its copy of the table again", overwrite},
        },
        AfterTheRelease(h));
    if (const auto failure = Run(context, h, steps))
        return FailedAt(context, *failure);
    return Outcome::Pass(
        "the host's copy overwritten after the hand-over and after the release; the module went on "
        "with its own through " +
        std::to_string(steps.size()) + " steps");
}

} // namespace

void AddLifecycleChecks(std::vector<CheckDefinition>& checks) {
    // No level is given here, so the default of CheckDefinition applies, unlike the three checks
    // below. The fields are named in the order in which the struct declares them, which C++
    // requires of designated initialisers.
    checks.push_back(CheckDefinition{
        .name = "lifecycle.cycles",
        .proves = "Loading, initialising, releasing and unloading the module again and again "
                  "(1000 times at level 10) leaves no more heap blocks, open files, mapped "
                  "regions or threads behind (mapped regions not under AddressSanitizer, whose "
                  "runtime maps its own).",
        .run = LoadCycles});
    checks.push_back(
        CheckDefinition{.name = "lifecycle.unload-without-release",
                        .proves = "A module unloaded without ReleaseAddOn goes without a fault and loads "
                                  "again.",
                        .level = 2,
                        .run = UnloadWithoutRelease});
    checks.push_back(
        CheckDefinition{.name = "lifecycle.entry-points-again",
                        .proves = "Every entry point called twice, after the release and out of order "
                                  "leaves the module sound: no exception, no service in a forbidden phase, "
                                  "no crash.",
                        .level = 2,
                        .run = EntryPointsAgain});
    checks.push_back(
        CheckDefinition{.name = "lifecycle.own-table-copy",
                        .proves = "The module works from its own copy of the service table: with the host's "
                                  "copy overwritten after the hand-over and after the release, loading, "
                                  "events, messages and the entry points after the release go as before.",
                        .level = 2,
                        .run = OwnTableCopy});
}

} // namespace Validate
