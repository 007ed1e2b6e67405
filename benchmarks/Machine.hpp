// The machine a run measured, in one line for the target table: processor, the CPUs the run was allowed
// to use (taskset), memory, system, compiler and the load when the run began.
#pragma once

#include <string>

namespace Benchmarks {

std::string DescribeMachine(double loadAtStart);

// The one-minute load average now; -1 when the system does not tell.
double LoadAverage();

} // namespace Benchmarks
