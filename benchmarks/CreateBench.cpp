// Creating a layer combination as the user does it: the palette's "Neu..." button opens the name dialog,
// the user types a fresh name and presses "OK", and the module's CreateLayerCombination runs in the
// dialog's close request. Each iteration therefore also holds the dialog's round trip (built from its
// resource, one typed text, one click); NewCombinationDialogCancelled measures that round trip alone, with
// "Abbrechen" instead of "OK". Between iterations, with the clock stopped, the new combination is checked
// and deleted, so that every create meets the same project.
#include "Guarded.hpp"
#include "MeasuringHost.hpp"
#include "NameDialogUser.hpp"
#include "StatisticsOfRepetitions.hpp"
#include "StoredStates.hpp"

#include <Bench/LargeProject.hpp>
#include <DG/Driver.hpp>
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace {

constexpr Int16 PaletteMenu = 32500;
constexpr Int16 PaletteDialog = 31000;
constexpr const char* NewButtonText = "Neu...";

// Shows the palette through its menu command and finds its "Neu..." button.
DG::Driver::ItemRef ShowPaletteNewButton(Bench::Host& host) {
    host.RunMenu(PaletteMenu);
    const DG::Driver::WindowRef palette = DG::Driver::WindowRef::ById(PaletteDialog);
    if (!palette.Exists() || !palette.IsVisible())
        throw std::runtime_error("the palette is not shown after its menu command");
    return palette.ItemByText(NewButtonText);
}

void ClickNew(Bench::Host& host, const DG::Driver::ItemRef& newButton, Benchmarks::NameDialogUser& user) {
    host.AsUser([&] { newButton.Click(); });
    if (const auto refusal = user.TakeRefusal())
        throw std::runtime_error("the name dialog refused the user: " + *refusal);
}

// The create must have made a current combination of the typed name that holds every layer.
void RemoveCreated(Bench::Project& project, API_AttributeIndex before, const std::string& name) {
    const API_AttributeIndex created = project.CurrentCombination();
    if (created == 0 || created == before)
        throw std::runtime_error("no new current combination after creating \"" + name + "\"");
    if (project.FindCombination(created)->name.ToUtf8() != name)
        throw std::runtime_error("the new combination is not named \"" + name + "\"");
    Benchmarks::RequireHoldsCurrentStates(project, created);
    project.DeleteCombination(created);
}

std::string FreshName(UInt64 number) {
    return "Neue Kombination " + std::to_string(number);
}

void CreateLayerCombinationThroughDialog(benchmark::State& state) {
    Benchmarks::Guarded(state, [&state] {
        const auto layerCount = static_cast<UInt32>(state.range(0));
        auto host =
            Benchmarks::StartMeasuringHost(Bench::MakeLargeProject(layerCount, 1), Benchmarks::AddOnFile);
        const DG::Driver::ItemRef newButton = ShowPaletteNewButton(*host);
        Benchmarks::NameDialogUser user(Benchmarks::NameDialogUser::OkButton);
        Bench::Project& project = host->GetProject();
        const API_AttributeIndex before = project.CurrentCombination();
        UInt64 created = 0;

        for (auto _ : state) {
            const std::string name = FreshName(++created);
            user.WillType(name);
            ClickNew(*host, newButton, user);
            state.PauseTiming();
            RemoveCreated(project, before, name);
            state.ResumeTiming();
        }

        Benchmarks::RequireNoFailure(*host);
        state.SetItemsProcessed(state.iterations() * layerCount);
    });
}

void NewCombinationDialogCancelled(benchmark::State& state) {
    Benchmarks::Guarded(state, [&state] {
        auto host = Benchmarks::StartMeasuringHost(Bench::MakeLargeProject(1000, 1), Benchmarks::AddOnFile);
        const DG::Driver::ItemRef newButton = ShowPaletteNewButton(*host);
        Benchmarks::NameDialogUser user(Benchmarks::NameDialogUser::CancelButton);
        UInt64 typed = 0;

        for (auto _ : state) {
            user.WillType(FreshName(++typed));
            ClickNew(*host, newButton, user);
        }

        Benchmarks::RequireNoFailure(*host);
        if (host->GetProject().Combinations().size() != 1)
            throw std::runtime_error("cancelling the name dialog created a combination");
    });
}

} // namespace

BENCHMARK(CreateLayerCombinationThroughDialog)
    ->Name("CreateLayerCombination")
    ->Apply(Benchmarks::ForEachLayerCount);
BENCHMARK(NewCombinationDialogCancelled)->Unit(benchmark::kMicrosecond)->Apply(Benchmarks::ReportFastest);
