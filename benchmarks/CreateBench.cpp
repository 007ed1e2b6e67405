// A create and its floor, on projects of one combination, on the benchmarks' own host:
//   Create/N          as the user does it: the palette's "Neu..." button opens the name dialog, the user
//   types
//                     a fresh name and presses "OK", and the module's CreateLayerCombination runs in the
//                     dialog's close request (enumerate the layers into a LayerStatTable, one create, make
//                     current). Its instructions are those of CreateLayerCombination alone (callgrind counts
//                     that function's calls): the dialog is not part of them. Its time is the whole round
//                     trip.
//   MinimalCreate/N   the same calls made by a minimal caller (MinimalCallers.hpp)
// Between runs, outside the measurement, the new combination is checked (current, named as typed, holding
// every layer's state) and deleted, so that every create meets the same project.
#include "Executable.hpp"
#include "Measured.hpp"
#include "MeasuringHost.hpp"
#include "MinimalCallers.hpp"
#include "NameDialogUser.hpp"
#include "Sizes.hpp"

#include <DG/Driver.hpp>

#include <memory>
#include <stdexcept>
#include <string>

namespace Benchmarks {

namespace {

constexpr Int16 PaletteMenu = 32500;
constexpr Int16 PaletteDialog = 31000;
constexpr const char* NewButtonText = "Neu...";

HostProject CreateProject(UInt32 layers) {
    HostProject project(layers);
    project.MakeCurrent(project.AddCombination(GS::UniString("Alle Ebenen")));
    return project;
}

std::string FreshName(UInt64 number) {
    return "Neue Kombination " + std::to_string(number);
}

// The create must have made a current combination of the expected name that holds every layer.
void RemoveCreated(const MeasuringHost& host, HostProject& project, API_AttributeIndex before,
                   const std::string& name) {
    host.RequireNoFailure();
    const API_AttributeIndex created = project.Current();
    if (created == 0 || created == before)
        throw std::runtime_error("no new current combination after creating \"" + name + "\"");
    if (project.FindCombination(created)->name.ToUtf8() != name)
        throw std::runtime_error("the new combination is not named \"" + name + "\"");
    if (const auto difference = project.DifferenceFromCurrent(created))
        throw std::runtime_error("after the create, " + *difference);
    project.DeleteCombination(created);
    project.MakeCurrent(before);
}

class CreateThroughDialog : public Measured {
public:
    explicit CreateThroughDialog(UInt32 layers)
        : host(CreateProject(layers)), before(host.Project().Current()), user(NameDialogUser::OkButton) {
        host.Load(AddOnFile);
        host.RunMenu(PaletteMenu);
        const DG::Driver::WindowRef palette = DG::Driver::WindowRef::ById(PaletteDialog);
        if (!palette.Exists() || !palette.IsVisible())
            throw std::runtime_error("the palette is not shown after its menu command");
        newButton = palette.ItemByText(NewButtonText);
        user.WillType(FreshName(created));
    }

    void Run() override {
        newButton.Click();
        if (const auto refusal = user.TakeRefusal())
            throw std::runtime_error("the name dialog refused the user: " + *refusal);
    }

    void Between() override {
        RemoveCreated(host, host.Project(), before, FreshName(created));
        user.WillType(FreshName(++created));
    }

    void Check() override { host.RequireNoFailure(); }

private:
    MeasuringHost host;
    API_AttributeIndex before;
    NameDialogUser user;
    DG::Driver::ItemRef newButton;
    UInt64 created = 1;
};

class MinimalCreateCall : public Measured {
public:
    explicit MinimalCreateCall(UInt32 layers)
        : host(CreateProject(layers)), before(host.Project().Current()), name(FreshName(created).c_str()) {}

    void Run() override {
        if (const GSErrCode result = MinimalCreate(host.Services(), name); result != NoError)
            throw std::runtime_error("the minimal create answered " + std::to_string(result));
    }

    void Between() override {
        RemoveCreated(host, host.Project(), before, FreshName(created));
        name = GS::UniString(FreshName(++created).c_str());
    }

    void Check() override { host.RequireNoFailure(); }

private:
    MeasuringHost host;
    API_AttributeIndex before;
    UInt64 created = 1;
    GS::UniString name;
};

template <class Work>
Registration CreateRegistration(const std::string& name, UInt32 layers, const char* countedFunction) {
    return Registration{.name = SizedName(name, layers),
                        .make = [layers] { return std::make_unique<Work>(layers); },
                        .itemsPerRun = static_cast<double>(layers),
                        .between = true,
                        .countInstructions = true,
                        .iterations = IterationsFor(layers),
                        .countedFunction = countedFunction};
}

} // namespace

void AddCreateBenchmarks(Registry& registry) {
    for (const UInt32 layers : CreateLayers) {
        registry.Add(CreateRegistration<CreateThroughDialog>("Create", layers, AddOnCreate));
        registry.Add(CreateRegistration<MinimalCreateCall>("MinimalCreate", layers, nullptr));
    }
}

} // namespace Benchmarks
