/*
 * Runs one module against a project: Load binds the module's entry points and starts it, SendEvent
 * and RunMenu call the handlers held in the shared HostState, and Unload releases it. Failures
 * heard from the toolkit are noted in that state instead of being thrown, so they surface only
 * through RequireNoFailure. The state is served from construction until the destructor has
 * released the module.
 */
#include "MeasuringHost.hpp"

#include "Executable.hpp"

#include <DG/Driver.hpp>

#include <cstring>
#include <stdexcept>

namespace Benchmarks {

// Hears the toolkit: a failure it reports, or an alert that comes up, fails the run.
class MeasuringHost::ToolkitWatch final : public DG::Driver::Listener {
public:
    // Takes the listener's place and remembers the one before it, which the destructor puts back.
    explicit ToolkitWatch(HostState& state) : state(state), previous(DG::Driver::SetListener(this)) {}
    ~ToolkitWatch() override { DG::Driver::SetListener(previous); }
    ToolkitWatch(const ToolkitWatch&) = delete;
    ToolkitWatch& operator=(const ToolkitWatch&) = delete;

    void Failure(const std::string& what) override { state.Fail("the toolkit reports: " + what); }
    void AlertShown(const DG::Driver::AlertView& alert) override {
        state.Fail("alert " + std::to_string(alert.id) + " came up: " + alert.mainText + " " +
                   alert.detailText);
    }

private:
    HostState& state;
    DG::Driver::Listener* previous;
};

MeasuringHost::MeasuringHost(HostProject project)
    : state(std::move(project)), table(ServeHost(state)), watch(std::make_unique<ToolkitWatch>(state)) {}

MeasuringHost::~MeasuringHost() {
    // The module goes first, while its services are still served and the watch still listens.
    Unload();
    StopServing(state);
}

void MeasuringHost::Load(const std::string& moduleFile) {
    if (module)
        throw std::runtime_error("a module is loaded already");
    module = std::make_unique<ModuleFile>(NextToExecutable(moduleFile));
    module->GetExportedFuncAddrs()(&entries);
    if (entries.interfaceStamp != API_InterfaceStamp || entries.buildStamp != API_BuildStamp ||
        entries.describeAddOn == nullptr || entries.registerInterface == nullptr ||
        entries.initialize == nullptr || entries.releaseAddOn == nullptr) {
        // Dropped before the throw, so that Unload finds no module and never calls a release entry
        // that may be null. The failures further down keep the module, and Unload then releases
        // it.
        module.reset();
        throw std::runtime_error(moduleFile + " is no module of this host's version");
    }
    if (module->SetImportedFuncAddrs()(&table) != NoError)
        throw std::runtime_error(moduleFile + " refused the service table");
    API_AddOnDescription description;
    if (entries.describeAddOn(&description) == API_AddOnLoad_Declined)
        throw std::runtime_error(moduleFile + " declined to load");
    if (entries.registerInterface(nullptr) != NoError || entries.initialize(this) != NoError)
        throw std::runtime_error(moduleFile + " did not start");
    RequireNoFailure();
}

void MeasuringHost::Unload() noexcept {
    if (!module)
        return;
    // The release entry is code of the module, so it has to run before the module goes; clearing
    // the table afterwards leaves no pointers into it.
    entries.releaseAddOn(nullptr, nullptr);
    module.reset();
    std::memset(&entries, 0, sizeof entries);
}

void MeasuringHost::SendEvent(API_NotifyEventID event) {
    // A handler alone is not enough: the event's bit must also be in the mask.
    if (state.eventHandler == nullptr || (state.eventMask & event) == 0)
        throw std::runtime_error("the module takes no event " + std::to_string(event));
    if (const GSErrCode result = state.eventHandler(event, 0); result != NoError)
        throw std::runtime_error("the module's event handler answered " + std::to_string(result));
}

void MeasuringHost::RunMenu(Int16 menuResID) {
    const auto menu = state.menuHandlers.find(menuResID);
    if (menu == state.menuHandlers.end() || menu->second == nullptr)
        throw std::runtime_error("the module serves no menu " + std::to_string(menuResID));
    const API_MenuParams params{menuResID, 1};
    if (const GSErrCode result = menu->second(&params); result != NoError)
        throw std::runtime_error("the module's menu handler answered " + std::to_string(result));
}

void MeasuringHost::RequireNoFailure() const {
    // Nothing here clears the failure, so once one is noted every later call throws the same text.
    if (state.failure)
        throw std::runtime_error(*state.failure);
}

} // namespace Benchmarks
