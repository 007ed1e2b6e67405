// What the validator knows of one add-on beyond the host's contract: a standard working session, which the
// fault sweep replays under every fault, and the properties its sessions keep after every step.
#pragma once

#include "sessions/ActPlan.hpp"
#include "sessions/Session.hpp"

#include <Bench/Host.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Validate {

class Profile {
public:
    virtual ~Profile() = default;

    virtual std::string Name() const = 0;
    // The standard working session after the module is loaded: a user's day in brief.
    virtual std::vector<Act> StandardActs() const = 0;
    // What every step keeps, also when the host fails it (the fault sweep's sessions and the random ones).
    virtual std::vector<std::unique_ptr<StepCheck>> AlwaysChecks() const = 0;
    // What every step keeps while the host works (the random sessions).
    virtual std::vector<std::unique_ptr<StepCheck>> FaultlessChecks() const = 0;
};

// The name of the profile of the module loaded and running in `host` ("Quillmere"), or "" when the validator
// knows none for it.
std::string ProfileNameOf(const Bench::Host& host);

// The profile of that name, or null.
std::unique_ptr<Profile> ProfileNamed(const std::string& name);

// Raw pointers to the checks, as PlaySession takes them.
std::vector<StepCheck*> Pointers(const std::vector<std::unique_ptr<StepCheck>>& checks);

} // namespace Validate
