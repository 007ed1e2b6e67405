// The probe modules and what the tests do with them.
#pragma once

#include <Bench/Host.hpp>

#include <string>

namespace BenchTest {

// The file of probe `name` ("bench-probe", "bench-probe-locale", ...).
std::string ProbePath(const std::string& name);

// The service table that the loaded probe at `path` was handed, to call its slots as the module would.
const API_ServiceTable& ProbeTable(const std::string& path);

// A host with the good probe loaded and running on `project`.
struct RunningProbe {
    explicit RunningProbe(Bench::Project project = Bench::Project());
    const API_ServiceTable& Table() const { return ProbeTable(ProbePath("bench-probe")); }

    Bench::Host host;
};

// Whether some line of `kind` added at or after `from` contains `part`; on failure the transcript is shown.
bool HasLine(const Bench::Host& host, Bench::LineKind kind, const std::string& part, std::size_t from = 0);

// A project of three layers ("Wände" 1, "Dach" 2, "Möblierung" 3) and two combinations ("Erdgeschoss" 1,
// current, and "Dachgeschoss" 2), small enough to check whole.
Bench::Project SmallProject();

} // namespace BenchTest
