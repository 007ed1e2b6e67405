// What each write into a layer combination changed, as the transcript tells it: the line after a successful
// HostModifyAttribute ("2 of 14 layers change: Wände locked → unlocked, ...") or HostCreateAttribute ("stores
// 14 layer states: ..."). The page shows them beside the combinations so the user sees what an overwrite did.
#pragma once

#include <Bench/Transcript.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace Server {

struct ChangeSummary {
    std::size_t line = 0;    // the transcript line of the call
    bool created = false;    // a new combination rather than an overwrite
    std::string combination; // its name as the call shows it
    std::string summary;     // the change, layer by layer
};

// Every summary from `from` on, oldest first.
std::vector<ChangeSummary> ChangeSummaries(const Bench::Transcript& transcript, std::size_t from = 0);

} // namespace Server
