// What a validation run was asked for.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Validate {

constexpr int LowestLevel = 1;
constexpr int HighestLevel = 10;

struct Settings {
    std::filesystem::path module;
    int level = 5;          // 1 to 10: a higher level runs more checks, and longer ones
    std::uint64_t seed = 0; // for everything random: the order of events, the random sessions
    // Steps of each random session; nothing: as the level says.
    std::optional<std::size_t> steps;
    // The longest one unit of work may take (a load cycle, a session, an event) before the check counts as
    // timed out.
    std::chrono::milliseconds unitLimit{10000};
    // Where a random session's shortest replay is written; empty: the current directory.
    std::filesystem::path replayDirectory;
    // The program each check's child process runs (`qmr-host`, with the hidden flag); empty: this program.
    std::filesystem::path program;
};

struct RunOptions {
    Settings settings;
    std::vector<std::string> only; // check names or group names; empty: every check of the level
    std::size_t jobs = 1;          // checks that run at the same time
};

// One value for each level from 1 to 10; `At(level)` picks it.
template <class T>
struct PerLevel {
    T values[HighestLevel];
    T At(int level) const { return values[std::clamp(level, LowestLevel, HighestLevel) - 1]; }
};

} // namespace Validate
