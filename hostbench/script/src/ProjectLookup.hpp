// Finding layers and combinations by the names a script gives, and the project in words.
#pragma once

#include <Bench/Project.hpp>

#include <string>
#include <vector>

namespace Script {

// The layer or combination of that name, without regard to case, as the host's user finds it. Throws
// Failure naming what is missing and what there is.
const Bench::Layer& FindLayer(const Bench::Project& project, const std::string& name);
const Bench::LayerCombination& FindCombination(const Bench::Project& project, const std::string& name);

// A layer's flag word and group in the script's words: "hidden, locked, solid, group 2, bits 0x100".
std::string DescribeLayerState(GSFlags flags, Int32 group);

// The current combination's name in quotes, or "none".
std::string DescribeCurrent(const Bench::Project& project);

// One line for the project, then one for each layer and combination.
std::vector<std::string> DescribeProject(const Bench::Project& project);

} // namespace Script
