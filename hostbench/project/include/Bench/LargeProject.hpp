// Large projects for benchmarks, built without per-attribute checks.
#pragma once

#include <Bench/Project.hpp>

namespace Bench {

// `layerCount` layers "Ebene 1", "Ebene 2", ... with a mix of hidden, locked and wireframe layers and groups
// 1 to 9, and `combinationCount` combinations "Kombination 1", ... each storing every layer; the first one is
// current when there is one.
Project MakeLargeProject(UInt32 layerCount, UInt32 combinationCount);

} // namespace Bench
