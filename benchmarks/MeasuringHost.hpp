// The bench host set up for measuring. Its per-call transcript work (formatting every service call and
// summarising what it changed) and its process-state comparison around every call into the module are
// off, so that what a benchmark times is the module and the host's services, not the bench's bookkeeping.
// What stays per call into the module: a "call" and a "ret" line in the transcript, which holds none of them.
#pragma once

#include <Bench/Host.hpp>
#include <Bench/Project.hpp>

#include <filesystem>
#include <memory>
#include <string>

namespace Benchmarks {

// The built add-on and the probe that hands out the host's service table, both next to the executable.
inline constexpr const char* AddOnFile = "Quillmere.apx";
inline constexpr const char* TableProbeFile = "ServiceTableProbe.apx";

// `fileName` in the folder of the running executable, where the build puts every module.
std::filesystem::path NextToExecutable(const std::string& fileName);

// A host on `project` with `moduleFile` (next to the executable) loaded and running. Throws
// std::runtime_error when the module cannot be found or did not start cleanly.
std::unique_ptr<Bench::Host> StartMeasuringHost(Bench::Project project, const std::string& moduleFile);

// Throws std::runtime_error with the bench's reason when the module misbehaved or the toolkit reported a
// failure (an alert or a dialog that nobody answered among them).
void RequireNoFailure(const Bench::Host& host);

} // namespace Benchmarks
