// A refresh of the palette's list and its floor, on projects of a few layers and from a hundred to 32,767
// combinations that the host lists in a fixed random order, with Latin names (German: "Übersicht 41",
// "Straßenansicht 12", ...) or with others (Cyrillic, Greek, Japanese: "Разрез 7", "Κάτοψη 3", "平面図 12"),
// on the benchmarks' own host:
//   Refresh/<change>/<names>/N         the project-saved event: the palette's RefreshList (fetch the sorted
//                                      catalogue, compare it with the copy, rebuild the rows on a
//                                      difference), then the event's tracking of the last-used combination.
//                                      Its instructions are those of RefreshList alone (callgrind counts that
//                                      function's calls); its time is the whole event.
//   MinimalRefresh/<change>/<names>/N  the same refresh by a minimal caller (MinimalCallers.hpp) on a list of
//                                      the add-on's palette resource
// <change> is "rebuilt" (one combination renamed before each run, outside the measurement: the list is
// built anew) or "unchanged" (nothing changed: the catalogue is fetched and compared, no row is touched).
// After the last run the list must show every combination in the order of the host's strings.
#include "Executable.hpp"
#include "Measured.hpp"
#include "MeasuringHost.hpp"
#include "MinimalCallers.hpp"
#include "Sizes.hpp"

#include <DG/Driver.hpp>
#include <RS/HostSide.hpp>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace Benchmarks {

namespace {

constexpr Int16 PaletteDialog = 31000;
constexpr API_NotifyEventID RefreshingEvent = API_ProjectEvent_Save;

using Names = RefreshNames;
using Change = RefreshChange;

// Umlauts and ß at the start and inside, so that the collation has real work: "Ärztehaus" sorts with the
// A's, "Übersicht" with the U's.
constexpr std::array<const char*, 10> LatinStems = {
    "Übersicht",      "Ärztehaus Erdgeschoss", "Zimmer",     "Öffentliche Flächen",
    "Straßenansicht", "Außenanlagen",          "Möblierung", "Grundriss",
    "Schnitt Süd",    "Überarbeitung",
};
// Three other scripts, each with words of several lengths.
constexpr std::array<const char*, 10> OtherStems = {
    "Разрез",        "Фасад северный", "План этажа", "Κάτοψη", "Τομή νότια",
    "Όψη ανατολική", "平面図",         "断面図 南",  "立面図", "配置図 一階",
};

// The names in a fixed random order, so that the host delivers them unsorted.
std::vector<std::string> NamesOf(Names names, UInt32 count) {
    const auto& stems = names == Names::Latin ? LatinStems : OtherStems;
    std::vector<std::string> all;
    all.reserve(count);
    for (UInt32 number = 0; number < count; ++number)
        all.push_back(std::string(stems[number % stems.size()]) + " " +
                      std::to_string(number / stems.size() + 1));
    std::mt19937 random(20240611);
    std::shuffle(all.begin(), all.end(), random);
    return all;
}

HostProject RefreshProject(Names names, UInt32 combinations) {
    HostProject project(RefreshProjectLayers);
    for (const std::string& name : NamesOf(names, combinations))
        project.AddCombination(GS::UniString(name.c_str()));
    project.MakeCurrent(project.Combinations()[combinations / 2].index);
    return project;
}

// Renames one combination before each run that is to rebuild the list, and back before the next.
class Renaming {
public:
    explicit Renaming(HostProject& project)
        : combination(project.Combinations()[project.Combinations().size() / 3].index),
          original(project.FindCombination(combination)->name) {}

    void Next(HostProject& project) {
        renamed = !renamed;
        project.FindCombination(combination)->name =
            renamed ? original + GS::UniString(" (geändert)") : original;
    }

private:
    API_AttributeIndex combination;
    GS::UniString original;
    bool renamed = false;
};

// The rows must be every combination, in the order of the host's strings.
void RequireSortedRows(const std::vector<std::string>& rows, std::size_t expected) {
    if (rows.size() != expected)
        throw std::runtime_error("the list shows " + std::to_string(rows.size()) +
                                 " combinations, the project has " + std::to_string(expected));
    for (std::size_t row = 1; row < rows.size(); ++row) {
        if (GS::UniString(rows[row].c_str()) < GS::UniString(rows[row - 1].c_str()))
            throw std::runtime_error("row " + std::to_string(row + 1) + " \"" + rows[row] +
                                     "\" is out of order");
    }
}

class RefreshThroughEvent : public Measured {
public:
    RefreshThroughEvent(Change change, Names names, UInt32 combinations)
        : change(change), host(RefreshProject(names, combinations)), renaming(host.Project()) {
        host.Load(AddOnFile);
        host.SendEvent(RefreshingEvent);
        Between();
        appendsBefore = List().CallCount("AppendItem");
    }

    void Run() override { host.SendEvent(RefreshingEvent); }

    void Between() override {
        if (change == Change::Rebuilt)
            renaming.Next(host.Project());
    }

    void Check() override {
        host.RequireNoFailure();
        RequireSortedRows(List().Rows(), host.Project().Combinations().size());
        if (change == Change::Unchanged && List().CallCount("AppendItem") != appendsBefore)
            throw std::runtime_error("a refresh of an unchanged catalogue appended rows");
    }

private:
    static DG::Driver::ItemRef List() { return DG::Driver::WindowRef::ById(PaletteDialog).List(); }

    Change change;
    MeasuringHost host;
    Renaming renaming;
    int appendsBefore = 0;
};

// The add-on's resources, opened from its file as the host opens a module's.
class AddOnResources {
public:
    AddOnResources() : module(RSOpenResourceFile(NextToExecutable(AddOnFile).c_str())) {
        if (module == InvalidResModule)
            throw std::runtime_error("cannot open the resources of " + NextToExecutable(AddOnFile).string());
    }
    ~AddOnResources() { RSRemoveModuleImageCache(module); }
    AddOnResources(const AddOnResources&) = delete;
    AddOnResources& operator=(const AddOnResources&) = delete;

    GSResModule Module() const { return module; }

private:
    GSResModule module;
};

class MinimalRefreshCall : public Measured {
public:
    MinimalRefreshCall(Change change, Names names, UInt32 combinations)
        : change(change), host(RefreshProject(names, combinations)), renaming(host.Project()),
          list(resources.Module()) {
        Run();
        Between();
    }

    void Run() override {
        if (const GSErrCode result = list.Refresh(host.Services()); result != NoError)
            throw std::runtime_error("the minimal refresh answered " + std::to_string(result));
    }

    void Between() override {
        if (change == Change::Rebuilt)
            renaming.Next(host.Project());
    }

    void Check() override {
        host.RequireNoFailure();
        if (static_cast<std::size_t>(list.Rows()) != host.Project().Combinations().size())
            throw std::runtime_error("the minimal list shows " + std::to_string(list.Rows()) + " rows");
    }

private:
    Change change;
    MeasuringHost host;
    Renaming renaming;
    AddOnResources resources;
    MinimalPaletteList list;
};

} // namespace

void AddRefreshBenchmarks(Registry& registry) {
    for (const Change change : {Change::Rebuilt, Change::Unchanged}) {
        for (const Names names : {Names::Latin, Names::Other}) {
            for (const UInt32 combinations : RefreshCombinations) {
                const bool rebuilt = change == Change::Rebuilt;
                registry.Add(Registration{
                    .name = RefreshName("Refresh", change, names, combinations),
                    .make =
                        [=] { return std::make_unique<RefreshThroughEvent>(change, names, combinations); },
                    .itemsPerRun = static_cast<double>(combinations),
                    .between = rebuilt,
                    .countInstructions = true,
                    .countedFunction = AddOnRefresh});
                registry.Add(Registration{
                    .name = RefreshName("MinimalRefresh", change, names, combinations),
                    .make = [=] { return std::make_unique<MinimalRefreshCall>(change, names, combinations); },
                    .itemsPerRun = static_cast<double>(combinations),
                    .between = rebuilt,
                    .countInstructions = true});
            }
        }
    }
}

} // namespace Benchmarks
