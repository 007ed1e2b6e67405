/*
 * Loads the good probe into a bench host, reaches the service table that probe was handed, and
 * supplies a small project and a transcript check for the tests. ProbeTable asks the module itself
 * for the table, so a host must have loaded the module before, as RunningProbe does in its
 * constructor.
 */
#include "ProbeSupport.hpp"

#include <Bench/DynamicLibrary.hpp>
#include <gtest/gtest.h>

#include <stdexcept>

namespace BenchTest {

std::string ProbePath(const std::string& name) {
    return std::string(BENCH_PROBE_DIR) + "/" + name + ".apx";
}

const API_ServiceTable& ProbeTable(const std::string& path) {
    // The host has loaded it: this is one more handle to the same module, which only looks.
    const Bench::DynamicLibrary probe(path);
    using TableProc = const API_ServiceTable*();
    auto* table = reinterpret_cast<TableProc*>(probe.Symbol("ProbeServiceTable"));
    if (table == nullptr)
        throw std::runtime_error("the probe " + path + " has no ProbeServiceTable");
    return *table();
}

RunningProbe::RunningProbe(Bench::Project project) : host(std::move(project)) {
    host.Load(ProbePath("bench-probe"));
}

bool HasLine(const Bench::Host& host, Bench::LineKind kind, const std::string& part, std::size_t from) {
    if (host.GetTranscript().Contains(kind, part, from))
        return true;
    // The failure is recorded here and does not end the test, so a caller may drop the returned
    // value.
    ADD_FAILURE() << "no \"" << Bench::LineKindLabel(kind) << "\" line contains: " << part
                  << "\ntranscript:\n"
                  << host.GetTranscript().Text();
    return false;
}

Bench::Project SmallProject() {
    Bench::Project project;
    const API_AttributeIndex walls = project.AddLayer("Wände", API_LayerFlag_Locked, 1);
    const API_AttributeIndex roof = project.AddLayer("Dach", API_LayerFlag_Hidden, 2);
    // The bit above the low 16 lets tests see that applying a combination's state leaves it alone.
    const API_AttributeIndex furniture =
        project.AddLayer("Möblierung", 0x00010000 | API_LayerFlag_Wireframe, 3);
    project.AddCombinationFromLayers("Erdgeschoss");
    project.AddCombination(
        "Dachgeschoss", {{walls, {0, 0, 1}}, {roof, {0, 0, 2}}, {furniture, {API_LayerFlag_Hidden, 0, 3}}});
    project.MakeCurrent(1);
    return project;
}

} // namespace BenchTest
