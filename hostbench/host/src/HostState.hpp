// What a Host keeps: shared by the host's lifecycle, its commands and the services behind the table.
#pragma once

#include <Bench/Host.hpp>

#include "AllocationCounting.hpp"
#include "ToolkitListener.hpp"

#include <bitset>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

namespace Bench {

struct Host::State {
    explicit State(Project project);

    // A violation of the module's: the first is kept; each gets a "check" line.
    void Violation(const std::string& what);
    // A failure the toolkit reports; the first is kept.
    void ToolkitFailure(const std::string& what);
    // A fault of the bench's own code while it serves the module: never passed off as a host answer, it
    // fails the run like a toolkit failure.
    void BenchFailure(const std::string& what) { ToolkitFailure(what); }
    void Note(std::string text) { transcript.Add(LineKind::Note, std::move(text)); }

    // From any thread: what the debug log received, and services called from a foreign thread. They reach
    // the transcript on the host's thread (FlushForeign), since the transcript is the host thread's alone.
    void ReceiveLog(const char* text);
    void ReceiveForeignCall(Operation operation);
    bool OnHostThread() const { return std::this_thread::get_id() == hostThread; }
    // Moves complete log lines (all of them when `partialToo`) and foreign calls into the transcript.
    void FlushForeign(bool partialToo);

    Menu* FindMenu(Int16 resourceId);
    ModelessWindow* FindWindow(Int32 referenceId);
    bool Tracing() const { return options.traceServiceCalls; }
    // Throws Bench::Error unless the module is running.
    void RequireRunning(const char* what) const;
    // Throws Bench::Error unless a module is loaded.
    void RequireLoaded() const;

    Project project;
    Transcript transcript;
    Faults faults;
    HostOptions options;
    HostMisbehaviour misbehaviour;
    std::set<std::pair<GSResType, GSResID>> failingResources;

    Phase phase = Phase::NotLoaded;
    std::unique_ptr<ModuleLibrary> library;
    API_EntryTable entries{};
    bool entriesFetched = false; // GetExportedFuncAddrs has filled `entries`
    std::filesystem::path modulePath;
    GSResModule resources = InvalidResModule;
    AddOnDescription description;
    std::bitset<OperationCount> removedServices;
    API_ServiceTable table{};
    std::optional<UInt32> olderTableServices; // an older host's table: that many services
    std::vector<unsigned char> olderTable;    // what was handed over then
    bool handedOver = false;
    bool released = false;

    std::vector<Menu> menus;
    GSFlags eventMask = 0;
    API_ProjectEventHandlerProc* eventHandler = nullptr;
    std::vector<ModelessWindow> windows;
    std::optional<WrittenRecord> lastCreated;
    std::optional<WrittenRecord> lastModified;

    std::thread::id hostThread = std::this_thread::get_id();
    int moduleCallDepth = 0;
    AllocationCounting allocations;

    std::optional<std::string> firstViolation;
    std::size_t violationCount = 0;
    std::optional<std::string> firstToolkitFailure;

    ToolkitListener toolkitListener{*this};
    DG::Driver::Listener* previousListener = nullptr;

    std::mutex foreignMutex;
    std::string pendingLog;
    std::vector<Operation> foreignCalls;
};

} // namespace Bench
