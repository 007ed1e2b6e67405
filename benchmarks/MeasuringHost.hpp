// The benchmarks' own host: it keeps a project, loads a module as the host does (the module's exports, the
// hand-over of the service table, its four entry points), sends it menu commands and project events, and
// serves its calls with the plain work the host's interface describes (HostServices.cpp), nothing besides:
// no transcript, no checks of the module, no faults. The add-on and the minimal callers it is held against
// meet the same services, so a comparison of the two is one of the callers alone.
//
// One host at a time; the host's user-interface thread only.
#pragma once

#include "HostProject.hpp"
#include "HostState.hpp"
#include "ModuleFile.hpp"

#include <ACAPI/ACAPI.hpp>

#include <memory>
#include <string>

namespace Benchmarks {

class MeasuringHost {
public:
    // Throws std::runtime_error while another host runs.
    explicit MeasuringHost(HostProject project);
    // Releases and unloads a loaded module.
    ~MeasuringHost();
    MeasuringHost(const MeasuringHost&) = delete;
    MeasuringHost& operator=(const MeasuringHost&) = delete;

    // Loads `moduleFile` from next to the executable and starts it: GetExportedFuncAddrs and its stamps,
    // SetImportedFuncAddrs, DescribeAddOn, RegisterInterface, Initialize. Throws std::runtime_error when a
    // step fails.
    void Load(const std::string& moduleFile);

    // The host's services, for a caller in the benchmarks that calls them directly.
    const API_ServiceTable& Services() const { return table; }
    HostProject& Project() { return state.project; }

    // Throw std::runtime_error when the module has no handler for it or its handler does not answer 0.
    void SendEvent(API_NotifyEventID event);
    void RunMenu(Int16 menuResID);

    // Throws std::runtime_error with the first thing that went wrong since the host began: a service that
    // could not do its work, a toolkit failure, an alert (the benchmarks' work never shows one).
    void RequireNoFailure() const;

private:
    class ToolkitWatch;

    void Unload() noexcept;

    HostState state;
    API_ServiceTable table;
    std::unique_ptr<ToolkitWatch> watch;
    std::unique_ptr<ModuleFile> module;
    API_EntryTable entries{};
};

} // namespace Benchmarks
