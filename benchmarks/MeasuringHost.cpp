/*
 * Starts a host in a fixed order: find the module, create the host, switch off its recording,
 * load, then verify. RequireNoFailure is also usable on its own after later work, to turn a
 * recorded failure into an exception.
 */
#include "MeasuringHost.hpp"

#include <stdexcept>
#include <system_error>

namespace Benchmarks {

std::filesystem::path NextToExecutable(const std::string& fileName) {
    std::error_code error;
    // The link names the running binary itself, so the result depends neither on the working
    // directory nor on how the program was called.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        throw std::runtime_error("cannot tell where the benchmarks executable lies: " + error.message());
    return executable.parent_path() / fileName;
}

std::unique_ptr<Bench::Host> StartMeasuringHost(Bench::Project project, const std::string& moduleFile) {
    const std::filesystem::path module = NextToExecutable(moduleFile);
    if (!std::filesystem::exists(module))
        throw std::runtime_error("no module " + module.string() + ": build the target that makes it");
    auto host = std::make_unique<Bench::Host>(std::move(project));
    // Options and transcript are set before Load, so that loading the module already runs under
    // them.
    host->SetOptions(Bench::HostOptions{.traceServiceCalls = false, .checkProcessState = false});
    // Its lines are read by no one: held, they would grow with every iteration.
    host->GetTranscript().HoldNoLines();
    host->Load(module);
    if (host->GetPhase() != Bench::Phase::Running)
        throw std::runtime_error("the module " + module.string() + " did not start");
    // Reaching the running phase is not enough: a failure may have been recorded on the way there.
    RequireNoFailure(*host);
    return host;
}

void RequireNoFailure(const Bench::Host& host) {
    if (const auto reason = host.FailureReason())
        throw std::runtime_error("the run failed: " + *reason);
}

} // namespace Benchmarks
