// load, release, unload.
#include "RunnerState.hpp"

namespace Script {

namespace {

// The module's code is on the stack while it waits in a modal window: taking it away would pull the ground
// from under it.
void RequireNoModalWindow(const Runner::State& state, const char* what) {
    if (state.modalDepth > 0)
        throw Failure(std::string(what) + " is not possible while the module waits in a modal window");
}

void Load(Runner::State& state, const Command& command) {
    RequireNoModalWindow(state, "load");
    if (state.host.IsLoaded())
        throw Failure("a module is loaded already (" + state.host.ModulePath().string() +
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

} // namespace

void AddModuleHandlers(HandlerTable& table) {
    table["load"] = Load;
    table["release"] = Release;
    table["unload"] = Unload;
}

} // namespace Script
