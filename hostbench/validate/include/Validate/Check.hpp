// A check: one property of the module, proved by driving it through the bench host in a child process.
//
// A check's body runs in the child. It builds its hosts through the CheckContext, which sends their
// transcript to the parent's ring and tells the parent when a unit of work begins, and returns its Outcome.
// Whatever the module does to the process (crash, abort, hang) the parent turns into the verdict.
#pragma once

#include "Validate/Isolation.hpp"
#include "Validate/Outcome.hpp"
#include "Validate/Settings.hpp"

#include <Bench/Host.hpp>
#include <Bench/Project.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Validate {

// The host options of a check: service calls traced; the process-wide state compared only by the check for
// it, so that each fault of the module shows in the one check that looks for it.
Bench::HostOptions CheckHostOptions();

class CheckContext {
public:
    CheckContext(const Settings& settings, Channel& channel);
    ~CheckContext();
    CheckContext(const CheckContext&) = delete;
    CheckContext& operator=(const CheckContext&) = delete;

    const Settings& GetSettings() const { return settings; }
    int Level() const { return settings.level; }

    // A unit of work begins; it must end within the unit limit.
    void Unit(const std::string& what);

    // A fresh host on `project`, its transcript going to the parent. One host at a time.
    std::unique_ptr<Bench::Host> MakeHost(Bench::Project project,
                                          Bench::HostOptions options = CheckHostOptions());
    std::unique_ptr<Bench::Host> MakeHost() { return MakeHost(Bench::Project()); }

    // The last transcript lines of this check.
    std::vector<std::string> RecentLines(std::size_t count = 20) const;

    // Runs `body` in a child of this process with a context of its own, under the unit limit, telling the
    // parent of it as unit `unit`. The body returns the child's result.
    ChildEnd Isolate(const std::string& unit, const std::function<std::string(CheckContext&)>& body);

    Channel& GetChannel() { return channel; }

private:
    class TranscriptToChannel;

    const Settings& settings;
    Channel& channel;
    std::unique_ptr<TranscriptToChannel> listener;
};

struct CheckDefinition {
    std::string_view name;   // "group.name": "lifecycle.cycles"
    std::string_view proves; // one sentence: what passing it shows
    int level = 1;           // the lowest level that runs it
    // Needs a module that loads cleanly to prove anything: without one it is skipped, and the check whose
    // business the loading is reports why.
    bool needsCleanLoad = true;
    Outcome (*run)(CheckContext& context) = nullptr;

    // "lifecycle" of "lifecycle.cycles".
    std::string_view Group() const { return name.substr(0, name.find('.')); }
};

// Loads the module into `host` as the host does. Nothing when it loaded cleanly; else why not, for a check
// that needs a loaded module to do its own work and is skipped without one.
std::optional<std::string> LoadCleanly(Bench::Host& host, const std::filesystem::path& module);

// The check's body, skipped when it needs a module that loads cleanly and the module does not, with every
// exception of the validator's own turned into a failure.
Outcome RunCheckBody(const CheckDefinition& check, CheckContext& context);

} // namespace Validate
