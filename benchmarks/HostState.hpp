// What the benchmarks' own host knows while a module runs: its project, the handlers the module installed,
// and the first thing that went wrong. Shared by the host (MeasuringHost.cpp) and its services
// (HostServices.cpp).
#pragma once

#include "HostProject.hpp"

#include <ACAPI/ACAPI.hpp>

#include <map>
#include <optional>
#include <string>

namespace Benchmarks {

struct HostState {
    explicit HostState(HostProject project) : project(std::move(project)) {}

    HostProject project;
    std::map<Int16, API_MenuCommandHandlerProc*> menuHandlers;
    GSFlags eventMask = 0;
    API_ProjectEventHandlerProc* eventHandler = nullptr;
    std::map<Int32, API_PaletteControlCallbackProc*> modelessWindows;
    // The first failure: a service that could not do its work, a toolkit failure, an alert.
    std::optional<std::string> failure;

    void Fail(const std::string& what) {
        if (!failure)
            failure = what;
    }
};

// The service table whose functions serve `state` from now on, until StopServing: one state at a time.
// Throws std::runtime_error while another is served.
API_ServiceTable ServeHost(HostState& state);
void StopServing(const HostState& state);

} // namespace Benchmarks
