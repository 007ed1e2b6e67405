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

class CheckContext;

// Ends a check's host as a unit of work of its own: whatever the module does at the release and the unload
// that the host's end brings is named as that, not as the unit before.
struct HostEnd {
    CheckContext* context = nullptr;
    void operator()(Bench::Host* host) const;
};
using HostHandle = std::unique_ptr<Bench::Host, HostEnd>;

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
    HostHandle MakeHost(Bench::Project project, Bench::HostOptions options = CheckHostOptions());
    HostHandle MakeHost() { return MakeHost(Bench::Project()); }

    // The last transcript lines of this check.
    std::vector<std::string> RecentLines(std::size_t count = 20) const;

    // Runs `job` in a child of this process with a context of its own, under the unit limit, telling the
    // parent of it as unit `unit`.
    ChildEnd Isolate(const std::string& unit, const ChildJob& job);

    Channel& GetChannel() { return channel; }
    // The peak resident memory of the largest child Isolate ran.
    long ChildrenPeakKiB() const { return childrenPeakKiB; }

private:
    class TranscriptToChannel;

    const Settings& settings;
    Channel& channel;
    std::unique_ptr<TranscriptToChannel> listener;
    long childrenPeakKiB = 0;
};

struct CheckDefinition {
    std::string_view name;   // "group.name": "lifecycle.cycles"
    std::string_view proves; // one sentence: what passing it shows
    int level = 1;           // the lowest level that runs it
    // Needs a module that loads cleanly to prove anything: when loading.steps fails, it is skipped, and
    // loading.steps says why.
    bool needsCleanLoad = true;
    Outcome (*run)(CheckContext& context) = nullptr;

    // "lifecycle" of "lifecycle.cycles".
    std::string_view Group() const { return name.substr(0, name.find('.')); }
};

// Loads the module into `host` as the host does, each step a unit of work (named after `unit` when it is
// given). Nothing when it loaded cleanly; else why not.
std::optional<std::string> LoadCleanly(CheckContext& context, Bench::Host& host,
                                       const std::string& unit = "");

// Why a check that needs a loaded module cannot go on when it did not load as loading.steps saw it load.
Outcome NotLoadedAsBefore(const std::string& why);

// The check's body, with every exception of the validator's own turned into a failure.
Outcome RunCheckBody(const CheckDefinition& check, CheckContext& context);

} // namespace Validate
