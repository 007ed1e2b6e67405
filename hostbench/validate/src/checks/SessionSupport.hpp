// What the checks that play sessions share: the add-on's profile, the standard session's acts, a unit of work
// per step, and a failed session as an outcome.
#pragma once

#include "Validate/Check.hpp"

#include "profiles/Profile.hpp"
#include "sessions/ActPlan.hpp"
#include "sessions/Session.hpp"

#include <memory>

namespace Validate {

// A session ends after this many lines at the most: a plan that never ends is the validator's own fault.
constexpr std::size_t MaxSessionSteps = 500;

// The profile of the module, found by loading it once; null when the validator knows none for it.
std::unique_ptr<Profile> ProfileOf(CheckContext& context);

// Why a check that needs a profile is skipped.
std::string NoProfile();

// The load, then the profile's standard acts.
std::vector<Act> StandardSessionActs(const Profile& profile, const std::filesystem::path& module);

// The standard session without faults, in this process: what became of it, and how many user commands it
// had.
struct StandardRun {
    SessionLog log;
    std::size_t commands = 0;
};
StandardRun PlayStandardSession(CheckContext& context, const Profile& profile);

// Plays the standard session without faults in a child of its own: nothing when it goes as planned, else
// what went wrong. The checks that replay it under faults or vary it at random need it sound first, and are
// skipped otherwise (sessions.standard then says what is wrong).
std::optional<std::string> WhyStandardSessionFails(CheckContext& context, const Profile& profile);
std::string StandardSessionFailsSkip(const std::string& why);

// Tells the parent of each step as a unit of work: "<session>, step 12: <line>".
SessionHooks StepUnits(CheckContext& context, std::string session);

// A failed session: the failure, the last transcript lines, and the session's lines up to it as a replay.
Outcome SessionFailed(CheckContext& context, const std::string& session, const SessionLog& log);

// The lines of a script that replays `lines`, with a heading of comments.
std::string ReplayScript(const std::vector<std::string>& heading, const std::vector<std::string>& lines);

} // namespace Validate
