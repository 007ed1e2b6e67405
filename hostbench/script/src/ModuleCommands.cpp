// load, release, unload, and the loading steps one at a time.
#include "RunnerState.hpp"
#include "Script/Lexer.hpp"

#include <Bench/Utf8Path.hpp>

#include <Bench/HostCode.hpp>
#include <Bench/Module.hpp>

#include <algorithm>

namespace Script {

namespace {

// The module's code is on the stack while it waits in a modal window: taking it away would pull the ground
// from under it.
void RequireNoModalWindow(const Runner::State& state, const char* what) {
    if (state.modalDepth > 0)
        throw Failure(std::string(what) + " is not possible while the module waits in a modal window");
}

// The checks come before the path is worked out. A given file name goes through Resolve; a bare
// `load` takes the module from the options as it stands there.
void Load(Runner::State& state, const Command& command) {
    RequireNoModalWindow(state, "load");
    if (state.host.IsLoaded())
        throw Failure("a module is loaded already (" + Bench::Utf8(state.host.ModulePath()) +
                      "): unload it first");
    const std::filesystem::path path =
        command.Has(0) ? state.Resolve(command.args[0].text) : state.options.module;
    state.host.Load(path);
}

void Release(Runner::State& state, const Command&) {
    RequireNoModalWindow(state, "release");
    state.host.Release();
}

void Unload(Runner::State& state, const Command&) {
    RequireNoModalWindow(state, "unload");
    if (!state.host.IsLoaded())
        throw Failure("no module is loaded");
    state.host.Unload();
}

// Opens the library by itself where `load` uses the host's Load; the entry points are then called
// one at a time with `call`.
void Open(Runner::State& state, const Command& command) {
    RequireNoModalWindow(state, "open");
    if (state.host.IsLoaded())
        throw Failure("a module is loaded already (" + Bench::Utf8(state.host.ModulePath()) +
                      "): unload it first");
    state.host.OpenLibrary(command.Has(0) ? state.Resolve(command.args[0].text) : state.options.module);
}

// The same pattern must go to both calls: the host fills the table with it, and the description is
// made against it.
void FetchEntryTable(Runner::State& state, UInt8 pattern) {
    const API_EntryTable& table = state.host.FetchEntryTable(pattern);
    for (const std::string& field : Bench::DescribeEntryTable(table, pattern))
        state.Note("entry table: " + field);
}

// The entry name picks the host's step. The last branch takes whatever name is left as the
// release, so it relies on the grammar to let only known names through; a new entry point needs
// its own branch above it.
void Call(Runner::State& state, const Command& command) {
    RequireNoModalWindow(state, "calling an entry point");
    const std::string& entry = command.args[0].text;
    const Arg* pattern = command.Option("pattern");
    // Refused before any entry point is called, so a misplaced `pattern` changes nothing in the
    // module.
    if (pattern != nullptr && entry != "GetExportedFuncAddrs")
        throw Failure("only GetExportedFuncAddrs takes a table the host fills with a pattern");
    if (entry == "GetExportedFuncAddrs")
        FetchEntryTable(state, pattern != nullptr ? static_cast<UInt8>(pattern->number) : UInt8{0});
    else if (entry == "SetImportedFuncAddrs")
        state.host.HandOver();
    else if (entry == "DescribeAddOn")
        state.host.Describe();
    else if (entry == "RegisterInterface")
        state.host.RegisterInterface();
    else if (entry == "Initialize")
        state.host.Initialize();
    else
        state.host.Release();
}

// The names come out quoted and separated by spaces, which is how a list of texts is written in a
// script. An empty list reads "none".
std::string Listed(const std::vector<std::string>& names) {
    std::string listed;
    for (const std::string& name : names)
        listed += (listed.empty() ? "" : " ") + Quote(name);
    return listed.empty() ? "none" : listed;
}

void Exports(Runner::State& state, const Command&) {
    state.Answer("exports: " + Listed(state.host.ModuleExports()));
}

// The wanted names are sorted first, so a script may list them in any order: "b" "a" is compared
// as a, b. The exported names are compared as they come, so ModuleExports must give them in
// ascending order. The lists must match in full: a missing, extra or repeated name fails the
// check. No names at all means that no exports are wanted.
void ExpectExports(Runner::State& state, const Command& command) {
    std::vector<std::string> wanted = command.Has(0) ? command.args[0].texts : std::vector<std::string>{};
    std::sort(wanted.begin(), wanted.end());
    const std::vector<std::string> exported = state.host.ModuleExports();
    if (exported != wanted)
        Expected("the exports " + Listed(wanted), Listed(exported));
}

void OverwriteTable(Runner::State& state, const Command& command) {
    state.host.OverwriteServiceTable(command.Has(0) ? static_cast<UInt8>(command.args[0].number) : UInt8{0});
}

} // namespace

// A two-word command has both words in its key, joined by one space, as the parser writes the
// verb.
void AddModuleHandlers(HandlerTable& table) {
    table["load"] = Load;
    table["release"] = Release;
    table["unload"] = Unload;
    table["open"] = Open;
    table["call"] = Call;
    table["exports"] = Exports;
    table["expect exports"] = ExpectExports;
    table["overwrite-table"] = OverwriteTable;
}

} // namespace Script
