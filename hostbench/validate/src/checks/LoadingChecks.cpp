// Loading: the steps in which the host takes the module up, and the entry points before the hand-over.
#include "CheckGroups.hpp"
#include "EntryTable.hpp"
#include "Refusals.hpp"
#include "Steps.hpp"

#include <Bench/Error.hpp>
#include <Bench/HostCode.hpp>
#include <Bench/Module.hpp>
#include <Bench/Project.hpp>
#include <Bench/ProjectFile.hpp>
#include <Bench/Quoted.hpp>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <span>

namespace Validate {

namespace {

// Reads the host's lists as they stand at the moment of the call. LoadingSteps calls it right
// after Initialize, before the release and the unloading, and keeps the text for its closing
// message.
std::string WhatWasRegistered(const Bench::Host& host) {
    return std::to_string(host.Menus().size()) + " menus, event mask " + Hex32(host.EventMask()) + ", " +
           std::to_string(host.ModelessWindows().size()) + " modeless windows";
}

// The host's steps one at a time, each as the host expects: a table taken, the add-on described and willing
// to load, its interface registered and initialised without error, released and unloaded, and no service
// called where the host does not allow it.
Outcome LoadingSteps(CheckContext& context) {
    const auto host = context.MakeHost(Bench::SampleProject());
    if (const auto failure = LoadStepByStep(context, *host, "", Registrations::AllGoThrough))
        return FailedAt(context, *failure);
    const std::string described = host->Description().name;
    const std::string registered = WhatWasRegistered(*host);
    const std::pair<const char*, std::function<std::optional<std::string>()>> steps[] = {
        {"ReleaseAddOn", [&] { return Expect("ReleaseAddOn", host->Release(), NoError); }},
        {"unloading",
         [&]() -> std::optional<std::string> {
             host->Unload();
             return std::nullopt;
         }},
    };
    for (const auto& [what, step] : steps)
        if (const auto failure = RunStep(context, *host, what, step))
            return FailedAt(context, *failure);
    return Outcome::Pass(Bench::Quoted(described) + ": " + registered + "; released and unloaded");
}

// Before SetImportedFuncAddrs the module has no services: each entry point must do nothing and say so, and
// the module must load normally afterwards.
Outcome EntryPointsBeforeHandOver(CheckContext& context) {
    const auto host = context.MakeHost(Bench::SampleProject());
    // Opened outside RunStep so that a Bench::Error becomes a skip: a file that cannot be loaded
    // says nothing about early calls. Other exception types are not caught here.
    try {
        host->Open(context.GetSettings().module);
    } catch (const Bench::Error& error) {
        return Outcome::Skip(std::string("the module does not load: ") + error.what());
    }
    // A refusal must be the exact code: RegisterInterface answering NoError or some other error
    // fails the step. DescribeAddOn answers with a load behaviour and not an error code, so its
    // refusal is API_AddOnLoad_Declined.
    const std::pair<const char*, std::function<std::optional<std::string>()>> early[] = {
        {"DescribeAddOn before the hand-over",
         [&]() -> std::optional<std::string> {
             const Int32 behaviour = host->Describe();
             if (behaviour != API_AddOnLoad_Declined)
                 return "DescribeAddOn returned " + std::to_string(behaviour) + ", the host expects 0";
             // The returned value alone does not show that nothing was done: a module could
             // decline and still fill in a string. This is the first DescribeAddOn call made here,
             // so both strings must still be empty.
             if (!host->Description().name.empty() || !host->Description().description.empty())
                 return std::string("DescribeAddOn wrote into the description");
             return std::nullopt;
         }},
        {"RegisterInterface before the hand-over",
         [&] { return Expect("RegisterInterface", host->RegisterInterface(), APIERR_NOTHANDEDOVER); }},
        {"Initialize before the hand-over",
         [&] { return Expect("Initialize", host->Initialize(), APIERR_NOTHANDEDOVER); }},
        {"ReleaseAddOn before the hand-over",
         [&] { return Expect("ReleaseAddOn", host->Release(), APIERR_NOTHANDEDOVER); }},
    };
    // The same module, not reloaded: whatever the early calls left behind must not get in the way.
    const std::pair<const char*, std::function<std::optional<std::string>()>> after[] = {
        {"SetImportedFuncAddrs", [&] { return Expect("SetImportedFuncAddrs", host->HandOver(), NoError); }},
        {"DescribeAddOn", [&] { return Expect("DescribeAddOn", host->Describe(), API_AddOnLoad_Normal); }},
        {"RegisterInterface",
         [&] { return Expect("RegisterInterface", host->RegisterInterface(), NoError); }},
        {"Initialize", [&] { return Expect("Initialize", host->Initialize(), NoError); }},
        {"ReleaseAddOn", [&] { return Expect("ReleaseAddOn", host->Release(), NoError); }},
    };
    using Steps = std::span<const std::pair<const char*, std::function<std::optional<std::string>()>>>;
    // The arrays have four and five elements and so differ in type; spans give the loop one type
    // for both. `early` has to run first, because the HandOver that opens `after` ends the state
    // it looks at.
    for (const Steps steps : {Steps(early), Steps(after)})
        for (const auto& [what, step] : steps)
            if (const auto failure = RunStep(context, *host, what, step))
                return FailedAt(context, *failure);
    return Outcome::Pass(
        "the four entry points did nothing before the hand-over; then the module loaded as usual");
}

// The host binds to exactly two names of the module; any other it exports may clash with the host's own or
// another module's.
Outcome Exports(CheckContext& context) {
    const std::vector<std::string> exports = Bench::ModuleExports(context.GetSettings().module);
    // std::set_difference needs both ranges in ascending order, so a name added here must keep the
    // list sorted, and ModuleExports has to deliver its names in the same order.
    const std::vector<std::string> expected{API_GetExportedFuncAddrsName, API_SetImportedFuncAddrsName};
    std::vector<std::string> missing;
    std::vector<std::string> extra;
    // The two differences run opposite ways. For the exports Foo and GetExportedFuncAddrs,
    // `missing` gets SetImportedFuncAddrs and `extra` gets Foo.
    std::set_difference(expected.begin(), expected.end(), exports.begin(), exports.end(),
                        std::back_inserter(missing));
    std::set_difference(exports.begin(), exports.end(), expected.begin(), expected.end(),
                        std::back_inserter(extra));
    if (missing.empty() && extra.empty())
        return Outcome::Pass("exactly GetExportedFuncAddrs and SetImportedFuncAddrs");
    std::string detail = "the module exports " + std::to_string(exports.size()) +
                         " names, the host needs exactly " + "GetExportedFuncAddrs and SetImportedFuncAddrs";
    // At most 12 names are written out: 15 extra ones give 12 names "and 3 more". `missing` holds
    // two at most, so it is never cut short.
    if (!extra.empty())
        detail += "; also exported: " + Joined(extra, 12);
    if (!missing.empty())
        detail += "; missing: " + Joined(missing, 2);
    return Outcome::Fail(detail);
}

// GetExportedFuncAddrs into a table the host filled with a pattern, inside a larger block whose guard bytes
// show a write past the table's 120 bytes: the stamps, four entry points inside the module, every other byte
// 0, and nothing beyond.
Outcome EntryTable(CheckContext& context) {
    const auto host = context.MakeHost(Bench::SampleProject());
    const std::filesystem::path& module = context.GetSettings().module;
    // A step of its own, so that a failure to load is not put down to the table. The host keeps
    // the module loaded for every fetch below.
    if (const auto failure =
            RunStep(context, *host, "loading the module file", [&]() -> std::optional<std::string> {
                host->OpenLibrary(module);
                return std::nullopt;
            }))
        return FailedAt(context, *failure);
    // A reserved byte the module leaves alone keeps the fill. It stands out as 0xA5 or 0xFF in two
    // of the runs but passes for a written 0 in the 0x00 run, so that fill alone would not be
    // enough.
    for (const UInt8 pattern : {UInt8{0xA5}, UInt8{0x00}, UInt8{0xFF}}) {
        const std::string what = "GetExportedFuncAddrs into a table filled with " + Hex32(pattern);
        const auto failure = RunStep(context, *host, what, [&]() -> std::optional<std::string> {
            return WrongInEntryTable(host->FetchEntryTable(pattern), module, pattern);
        });
        if (failure)
            return FailedAt(context, *failure);
    }
    // Comes after the contents proved right and calls GetExportedFuncAddrs once more, on a table
    // with guards. It needs the module still loaded, so `host` must not unload it before this.
    if (const auto beyond = WrittenBeyondEntryTable(module))
        return FailedAt(context, *beyond);
    return Outcome::Pass(
        "stamps " + Hex32(API_InterfaceStamp) + " and " + std::to_string(API_BuildStamp) +
        ", four entry points in the module, 76 reserved bytes 0, nothing written past the table");
}

// How often the module calls each registration service while it loads, from a plain load.
std::vector<std::pair<Bench::Operation, UInt32>> RegistrationCalls(CheckContext& context) {
    const auto host = context.MakeHost(Bench::SampleProject());
    RegistrationCounter counter(*host);
    if (auto why = LoadCleanly(context, *host, "a plain load, counting the registrations"))
        throw std::runtime_error(*why);
    return counter.Counts();
}

// One registration refused: the entry point that met it reports it, and the module goes as usual.
std::optional<std::string> RefusedOnce(CheckContext& context, Bench::Operation operation, UInt32 call) {
    const std::string name =
        std::string(Bench::OperationName(operation)) + ", call " + std::to_string(call) + " refused";
    const auto host = context.MakeHost(Bench::SampleProject());
    Bench::FaultRule rule;
    rule.codes = {APIERR_BADPARS};
    host->ArmFaultOnCall(operation, call, rule);
    if (auto failure = LoadStepByStep(context, *host, name, Registrations::SomeRefused))
        return failure;
    return RunStep(context, *host, name + ": ReleaseAddOn and unloading",
                   [&]() -> std::optional<std::string> {
                       host->Release();
                       host->Unload();
                       return std::nullopt;
                   });
}

// Every registration the module makes while it loads, refused in turn by the host: each entry point that
// met a refusal says so, by its code or in the debug log.
Outcome RefusedRegistrations(CheckContext& context) {
    const auto calls = RegistrationCalls(context);
    std::size_t refused = 0;
    std::string counts;
    for (const auto& [operation, count] : calls) {
        for (UInt32 call = 1; call <= count; ++call, ++refused)
            if (const auto failure = RefusedOnce(context, operation, call))
                return FailedAt(context, *failure);
        counts +=
            (counts.empty() ? "" : ", ") + std::to_string(count) + " of " + Bench::OperationName(operation);
    }
    return Outcome::Pass(std::to_string(refused) + " registrations refused in turn (" + counts +
                         "): each reported by the entry point that met it");
}

} // namespace

void AddLoadingChecks(std::vector<CheckDefinition>& checks) {
    checks.push_back(CheckDefinition{
        .name = "loading.exports",
        .proves = "The module's dynamic symbol table exports exactly GetExportedFuncAddrs and "
                  "SetImportedFuncAddrs.",
        .needsCleanLoad = false,
        .run = Exports});
    checks.push_back(
        CheckDefinition{.name = "loading.entry-table",
                        .proves = "GetExportedFuncAddrs, into a table the host filled with a pattern, writes "
                                  "both stamps and four entry points inside the module, zeroes every other "
                                  "byte and writes nothing past the table.",
                        .needsCleanLoad = false,
                        .run = EntryTable});
    checks.push_back(
        CheckDefinition{.name = "loading.steps",
                        .proves = "The host's loading steps one at a time each answer as the host expects, "
                                  "and no service is called in a phase the host forbids.",
                        .needsCleanLoad = false,
                        .run = LoadingSteps});
    checks.push_back(CheckDefinition{
        .name = "loading.refusals",
        .proves = "Every registration the module makes while it loads, refused by the host in "
                  "turn, is reported by the entry point that met it: by a code other than 0, or "
                  "by a line in the debug log that gives the refused code.",
        .run = RefusedRegistrations});
    checks.push_back(
        CheckDefinition{.name = "loading.before-hand-over",
                        .proves = "Entry points called before the service table is handed over do nothing "
                                  "and return what the host expects.",
                        .run = EntryPointsBeforeHandOver});
}

} // namespace Validate
