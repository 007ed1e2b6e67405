// The catalogue of 10,000 layer combinations with German names, as the palette fetches it: the project
// event 0x00000001 makes the palette's RefreshList list every combination (GetLayerCombinations: one
// enumeration, a copy of each name, a sort by the host's German collation), compare the list with the one
// it shows, and keep that one, since nothing changed. The same event then looks for the last-used
// combination's row. The first refresh, which fills the palette's rows, happens before the clock runs.
#include "Guarded.hpp"
#include "MeasuringHost.hpp"
#include "StatisticsOfRepetitions.hpp"

#include <Bench/Events.hpp>
#include <DG/Driver.hpp>
#include <GSRoot/UniString.hpp>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr Int16 PaletteDialog = 31000;

// Umlauts and ß at the start and inside, so that the collation has real work: "Ärztehaus" sorts with the
// A's, "Übersicht" with the U's.
constexpr std::array<const char*, 10> NameStems = {
    "Übersicht",      "Ärztehaus Erdgeschoss", "Zimmer",     "Öffentliche Flächen",
    "Straßenansicht", "Außenanlagen",          "Möblierung", "Grundriss",
    "Schnitt Süd",    "Überarbeitung",
};

// The names in a fixed random order, so that the host delivers them unsorted.
std::vector<std::string> GermanNames(UInt32 count) {
    std::vector<std::string> names;
    names.reserve(count);
    for (UInt32 number = 0; number < count; ++number)
        names.push_back(std::string(NameStems[number % NameStems.size()]) + " " +
                        std::to_string(number / NameStems.size() + 1));
    std::mt19937 random(20240611);
    std::shuffle(names.begin(), names.end(), random);
    return names;
}

Bench::Project ProjectWithCombinations(UInt32 combinationCount) {
    Bench::Project project;
    for (int layer = 1; layer <= 10; ++layer)
        project.AppendLayerUnchecked(GS::UniString(("Ebene " + std::to_string(layer)).c_str()), 0, 1);
    const std::vector<Bench::LayerState> states = project.CurrentLayerStates();
    for (const std::string& name : GermanNames(combinationCount))
        project.AppendCombinationUnchecked(GS::UniString(name.c_str()), states);
    if (combinationCount > 0)
        project.RestoreCurrent(project.Combinations()[combinationCount / 2].index);
    return project;
}

void RefreshPalette(Bench::Host& host) {
    const auto result = host.SendEvent(Bench::ProjectEvent_New);
    if (!result || *result != NoError)
        throw std::runtime_error("the module did not take the project event");
}

void RequirePaletteRows(std::size_t expected) {
    const std::size_t rows = DG::Driver::WindowRef::ById(PaletteDialog).List().Rows().size();
    if (rows != expected)
        throw std::runtime_error("the palette lists " + std::to_string(rows) +
                                 " combinations, the project has " + std::to_string(expected));
}

void GetLayerCombinationsThroughRefresh(benchmark::State& state) {
    Benchmarks::Guarded(state, [&state] {
        const auto combinationCount = static_cast<UInt32>(state.range(0));
        auto host =
            Benchmarks::StartMeasuringHost(ProjectWithCombinations(combinationCount), Benchmarks::AddOnFile);
        RefreshPalette(*host);
        RequirePaletteRows(combinationCount);

        for (auto _ : state)
            RefreshPalette(*host);

        Benchmarks::RequireNoFailure(*host);
        RequirePaletteRows(combinationCount);
        state.SetItemsProcessed(state.iterations() * combinationCount);
    });
}

} // namespace

BENCHMARK(GetLayerCombinationsThroughRefresh)
    ->Name("GetLayerCombinations")
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Apply(Benchmarks::ReportFastest);
