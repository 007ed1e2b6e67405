// The check after a benchmark that stores or creates: the combination must hold every layer's state as it
// is now, so that a figure never comes from a store that did nothing.
#pragma once

#include <Bench/Project.hpp>

namespace Benchmarks {

// Changes every hundredth layer, so that no combination holds the current states any more and a store that
// wrote nothing would show in the check afterwards.
void MakeStoredStatesStale(Bench::Project& project);

// Throws std::runtime_error naming the first difference when combination `index` does not hold exactly the
// current state of every layer.
void RequireHoldsCurrentStates(const Bench::Project& project, API_AttributeIndex index);

} // namespace Benchmarks
