// The project sizes that the benchmarks measure: large projects, to show how the cost grows, and the sizes
// of real projects, to show what a user meets.
#pragma once

#include "Measured.hpp"

#include <GSRoot/Definitions.hpp>

#include <memory>

#include <string>
#include <vector>

namespace Benchmarks {

struct ProjectSize {
    UInt32 layers;
    UInt32 combinations;

    // "1000x1": layers, then combinations; the part after the benchmark's name.
    std::string Name() const { return std::to_string(layers) + "x" + std::to_string(combinations); }
};

// From a thousand to a million layers, with the one combination that a store writes into.
inline const std::vector<ProjectSize> LargeProjects = {{1000, 1}, {10000, 1}, {100000, 1}, {1000000, 1}};
// A small, a middling and a large real project.
inline const std::vector<ProjectSize> RealProjects = {{50, 10}, {500, 100}, {2000, 300}};
// A catalogue far beyond real ones, on a few layers.
inline const ProjectSize LargeCatalogue = {10, 10000};

// Fixed iterations a repetition for setups that take long to build (a million layers); 0 lets Google
// Benchmark choose.
inline int IterationsFor(const ProjectSize& size) {
    return size.layers >= 1000000 ? 4 : 0;
}

// Registers Work(size) as "<name>/<size>" for each size, its instructions counted; `between`: Work has a
// Between step.
template <class Work>
void AddForEachSize(Registry& registry, const std::string& name, const std::vector<ProjectSize>& sizes,
                    bool between) {
    for (const ProjectSize& size : sizes) {
        registry.Add(Registration{.name = name + "/" + size.Name(),
                                  .make = [size] { return std::make_unique<Work>(size); },
                                  .itemsPerRun = static_cast<double>(size.layers),
                                  .between = between,
                                  .countInstructions = true,
                                  .iterations = IterationsFor(size)});
    }
}

} // namespace Benchmarks
