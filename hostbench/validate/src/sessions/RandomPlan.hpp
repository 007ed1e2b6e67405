// A random session: a seeded walk of what a host and a user may do, chosen from what is on screen and in the
// project at each step. The host sends the events the module subscribed, the palette messages, the menu
// commands; the host's user edits layers and combinations, makes one current, shares the project, opens
// another; the add-on's user clicks, selects, double-clicks, types, resizes and closes in its windows and
// answers its alerts. Nothing is chosen that a real host would not send or a real toolkit would refuse, as
// far as the windows tell; what the toolkit refuses all the same is left out of the session's script.
#pragma once

#include "Session.hpp"

#include <DG/Driver.hpp>

#include <filesystem>
#include <random>

namespace Validate {

class RandomPlan : public SessionPlan {
public:
    // The session starts from one of `starts` (none: from the sample) and opens the sample and `opens`.
    RandomPlan(std::uint64_t seed, std::size_t steps, std::filesystem::path module,
               std::vector<std::filesystem::path> starts = {}, std::vector<std::filesystem::path> opens = {});
    std::optional<std::string> NextLine(Bench::Host& host) override;

private:
    std::string HostLine(const Bench::Host& host);
    std::string ProjectLine(const Bench::Project& project);
    std::optional<std::string> PaletteLine(const Bench::Project& project);
    std::string WindowLine(const DG::Driver::WindowRef& window, const std::string& in,
                           const Bench::Project& project);
    std::string AlertLine(const DG::Driver::WindowRef& alert);
    std::string Name(const Bench::Project& project);
    std::string OpenProject();

    std::size_t Below(std::size_t bound);
    bool Chance(int percent);

    std::mt19937_64 random;
    std::size_t steps;
    std::filesystem::path module;
    std::vector<std::filesystem::path> starts;
    std::vector<std::filesystem::path> opens;
    std::size_t issued = 0;
};

} // namespace Validate
