// Creating a layer combination, and its floor, on the same projects:
//   Create/N          as the user does it: the palette's "Neu..." button opens the name dialog, the user
//                     types a fresh name and presses "OK", and the module's CreateLayerCombination runs in
//                     the dialog's close request (enumerate the layers into a LayerStatTable, one create,
//                     make current). The dialog's round trip (built from its resource, one typed text, one
//                     click) is part of every run.
//   HostCreate/N      the host's own work for a create, with no add-on code: one enumeration into a table
//                     made with room for every layer, one create, one set-current
//   NameDialogCancelled   that round trip alone: the same click, dialog and typed name, then "Abbrechen"
// Between runs, outside the measurement, the new combination is checked (current, named as typed, holding
// every layer's state) and deleted, so that every create meets the same project.
#include "HostServices.hpp"
#include "Measured.hpp"
#include "MeasuringHost.hpp"
#include "NameDialogUser.hpp"
#include "Sizes.hpp"
#include "StoredStates.hpp"

#include <Bench/LargeProject.hpp>
#include <DG/Driver.hpp>

#include <memory>
#include <stdexcept>
#include <string>

namespace Benchmarks {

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

std::string FreshName(UInt64 number) {
    return "Neue Kombination " + std::to_string(number);
}

// The create must have made a current combination of the expected name that holds every layer.
void RemoveCreated(Bench::Project& project, API_AttributeIndex before, const std::string& name) {
    const API_AttributeIndex created = project.CurrentCombination();
    if (created == 0 || created == before)
        throw std::runtime_error("no new current combination after creating \"" + name + "\"");
    if (project.FindCombination(created)->name.ToUtf8() != name)
        throw std::runtime_error("the new combination is not named \"" + name + "\"");
    RequireHoldsCurrentStates(project, created);
    project.DeleteCombination(created);
}

class CreateThroughDialog : public Measured {
public:
    explicit CreateThroughDialog(const ProjectSize& size)
        : host(StartMeasuringHost(Bench::MakeLargeProject(size.layers, size.combinations), AddOnFile)),
          newButton(ShowPaletteNewButton(*host)), user(NameDialogUser::OkButton),
          before(host->GetProject().CurrentCombination()) {
        user.WillType(FreshName(created));
    }

    void Run() override {
        host->AsUser([this] { newButton.Click(); });
        if (const auto refusal = user.TakeRefusal())
            throw std::runtime_error("the name dialog refused the user: " + *refusal);
    }

    void Between() override {
        RemoveCreated(host->GetProject(), before, FreshName(created));
        user.WillType(FreshName(++created));
    }

    void Check() override { RequireNoFailure(*host); }

private:
    std::unique_ptr<Bench::Host> host;
    DG::Driver::ItemRef newButton;
    NameDialogUser user;
    API_AttributeIndex before;
    UInt64 created = 1;
};

class HostCreate : public Measured {
public:
    explicit HostCreate(const ProjectSize& size)
        : layerCount(size.layers),
          host(StartMeasuringHost(Bench::MakeLargeProject(size.layers, size.combinations), TableProbeFile)),
          services(ProbeServiceTable()), before(host->GetProject().CurrentCombination()),
          name(FreshName(created).c_str()) {}

    void Run() override {
        API_LayerStatTable states(layerCount);
        services.EnumerateLayersInto(states);
        services.MakeCurrent(services.Create(name, states));
    }

    void Between() override {
        RemoveCreated(host->GetProject(), before, FreshName(created));
        name = GS::UniString(FreshName(++created).c_str());
    }

    void Check() override { RequireNoFailure(*host); }

private:
    UInt32 layerCount;
    std::unique_ptr<Bench::Host> host;
    HostServices services;
    API_AttributeIndex before;
    UInt64 created = 1;
    GS::UniString name;
};

class NameDialogCancelled : public Measured {
public:
    NameDialogCancelled()
        : host(StartMeasuringHost(Bench::MakeLargeProject(1000, 1), AddOnFile)),
          newButton(ShowPaletteNewButton(*host)), user(NameDialogUser::CancelButton) {}

    void Run() override {
        user.WillType(FreshName(++typed));
        host->AsUser([this] { newButton.Click(); });
        if (const auto refusal = user.TakeRefusal())
            throw std::runtime_error("the name dialog refused the user: " + *refusal);
    }

    void Check() override {
        RequireNoFailure(*host);
        if (host->GetProject().Combinations().size() != 1)
            throw std::runtime_error("cancelling the name dialog created a combination");
    }

private:
    std::unique_ptr<Bench::Host> host;
    DG::Driver::ItemRef newButton;
    NameDialogUser user;
    UInt64 typed = 0;
};

} // namespace

void AddCreateBenchmarks(Registry& registry) {
    for (const std::vector<ProjectSize>* sizes : {&RealProjects, &LargeProjects}) {
        AddForEachSize<CreateThroughDialog>(registry, "Create", *sizes, true);
        AddForEachSize<HostCreate>(registry, "HostCreate", *sizes, true);
    }
    registry.Add(Registration{.name = "NameDialogCancelled",
                              .make = [] { return std::make_unique<NameDialogCancelled>(); },
                              .countInstructions = true});
}

} // namespace Benchmarks
