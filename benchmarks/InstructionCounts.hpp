// The instruction counts of a callgrind run of the benchmarks (Registry::CountInstructions), read back from
// its dumps: one file per counted benchmark, labelled "qmr:<runs>:<name>", whose summary line is the total
// over its runs.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace Benchmarks {

// Instructions per run, by benchmark name. Throws std::runtime_error when the folder cannot be read or a
// dump of ours has no summary. Files that are not dumps of ours (the one at the program's end) are passed
// over.
std::map<std::string, double> ReadInstructionCounts(const std::filesystem::path& folder);

} // namespace Benchmarks
