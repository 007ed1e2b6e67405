// The catalogue as the palette shows it, and its floors, on projects with German combination names
// ("Übersicht 41", "Ärztehaus Erdgeschoss 7", "Straßenansicht 12", ...) that the host lists in a fixed random
// order:
//   PaletteFirstFill/N        the palette's list empty (a close event before each run, outside the
//                             measurement), then the new-project event: RefreshList fetches the catalogue
//                             (one enumeration, a copy of each name, the sort by the host's German collation)
//                             and fills a row for each combination; the event then selects the last-used row
//   PaletteChangedRefill/N    the same with the list full and one combination renamed before each run: the
//                             list is rebuilt
//   PaletteUnchangedRefresh/N the same with nothing changed: the catalogue is fetched and compared, and no
//                             row is touched
//   SortKeysFloor/N           ICU's sort keys of the same names (the collator the host's strings use) and a
//                             std::sort of them: the least that sorting by the collation costs
//   FetchAndSortFloor/N       the host's enumeration copying each combination's index and name, and a
//                             std::sort of sort keys made beforehand: the least that an unchanged refresh
//                             costs if it sorts
#include "HostServices.hpp"
#include "Measured.hpp"
#include "MeasuringHost.hpp"
#include "Sizes.hpp"

#include <Bench/Events.hpp>
#include <Bench/LargeProject.hpp>
#include <DG/Driver.hpp>
#include <GSRoot/UniString.hpp>

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace Benchmarks {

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

Bench::Project ProjectWithGermanNames(const ProjectSize& size) {
    Bench::Project project = Bench::MakeLargeProject(size.layers, 0);
    const std::vector<Bench::LayerState> states = project.CurrentLayerStates();
    for (const std::string& name : GermanNames(size.combinations))
        project.AppendCombinationUnchecked(GS::UniString(name.c_str()), states);
    project.RestoreCurrent(project.Combinations()[size.combinations / 2].index);
    return project;
}

void SendEvent(Bench::Host& host, API_NotifyEventID event) {
    const auto result = host.SendEvent(event);
    if (!result || *result != NoError)
        throw std::runtime_error("the module did not take the project event");
}

DG::Driver::ItemRef PaletteList() {
    return DG::Driver::WindowRef::ById(PaletteDialog).List();
}

// The palette must list every combination, in the order of the host's strings.
void RequireSortedRows(std::size_t expected) {
    const std::vector<std::string> rows = PaletteList().Rows();
    if (rows.size() != expected)
        throw std::runtime_error("the palette lists " + std::to_string(rows.size()) +
                                 " combinations, the project has " + std::to_string(expected));
    for (std::size_t row = 1; row < rows.size(); ++row) {
        if (GS::UniString(rows[row].c_str()) < GS::UniString(rows[row - 1].c_str()))
            throw std::runtime_error("row " + std::to_string(row + 1) + " \"" + rows[row] +
                                     "\" is out of order");
    }
}

// The palette built and filled by a first refreshing event, before any run.
class PaletteRefresh : public Measured {
public:
    enum class Before { Clear, Rename, Nothing };

    PaletteRefresh(const ProjectSize& size, Before before)
        : combinationCount(size.combinations), before(before),
          host(StartMeasuringHost(ProjectWithGermanNames(size), AddOnFile)),
          renamed(host->GetProject().Combinations()[size.combinations / 3].index),
          originalName(host->GetProject().FindCombination(renamed)->name) {
        SendEvent(*host, Bench::ProjectEvent_New);
        Between();
        appendsBefore = PaletteList().CallCount("AppendItem");
    }

    void Run() override { SendEvent(*host, Bench::ProjectEvent_New); }

    void Between() override {
        switch (before) {
        case Before::Clear:
            SendEvent(*host, Bench::ProjectEvent_Close);
            break;
        case Before::Rename:
            renamedNow = !renamedNow;
            host->GetProject().RenameCombination(
                renamed, renamedNow ? originalName + GS::UniString(" (geändert)") : originalName);
            break;
        case Before::Nothing:
            break;
        }
    }

    void Check() override {
        RequireNoFailure(*host);
        if (before == Before::Clear)
            Run();
        RequireSortedRows(combinationCount);
        if (before == Before::Nothing && PaletteList().CallCount("AppendItem") != appendsBefore)
            throw std::runtime_error("an unchanged refresh appended rows");
    }

private:
    UInt32 combinationCount;
    Before before;
    std::unique_ptr<Bench::Host> host;
    API_AttributeIndex renamed;
    GS::UniString originalName;
    bool renamedNow = false;
    int appendsBefore = 0;
};

// The host's strings compare with this collator, then by their code units.
std::unique_ptr<icu::Collator> GermanCollator() {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale("de"), status));
    if (U_FAILURE(status) || collator == nullptr)
        throw std::runtime_error("ICU has no German collator");
    collator->setStrength(icu::Collator::TERTIARY);
    return collator;
}

// Sort keys side by side in one block, each named by its place there.
struct SortKeys {
    struct Key {
        UInt32 offset;
        UInt32 length;
        API_AttributeIndex index;
    };

    void Clear() {
        bytes.clear();
        keys.clear();
    }

    void Add(const icu::Collator& collator, const GS::UniString& name, API_AttributeIndex index) {
        const auto offset = static_cast<UInt32>(bytes.size());
        const auto length = static_cast<int32_t>(name.GetLength());
        bytes.resize(offset + 64);
        int32_t size = collator.getSortKey(name.ToUStr(), length, bytes.data() + offset, 64);
        if (size > 64) {
            bytes.resize(offset + static_cast<UInt32>(size));
            collator.getSortKey(name.ToUStr(), length, bytes.data() + offset, size);
        }
        bytes.resize(offset + static_cast<UInt32>(size));
        keys.push_back(Key{offset, static_cast<UInt32>(size), index});
    }

    // The keys in ascending order, compared byte by byte.
    void Sort(std::vector<Key>& sorted) const {
        const std::uint8_t* const base = bytes.data();
        std::sort(sorted.begin(), sorted.end(), [base](const Key& a, const Key& b) {
            const int order = std::memcmp(base + a.offset, base + b.offset, std::min(a.length, b.length));
            return order != 0 ? order < 0 : a.length < b.length;
        });
    }

    std::vector<std::uint8_t> bytes;
    std::vector<Key> keys;
};

class SortKeysFloor : public Measured {
public:
    explicit SortKeysFloor(const ProjectSize& size) : collator(GermanCollator()) {
        const Bench::Project project = ProjectWithGermanNames(size);
        for (const Bench::LayerCombination& combination : project.Combinations())
            names.push_back(FetchedCombination{combination.index, combination.name});
        keys.bytes.reserve(names.size() * 64);
        keys.keys.reserve(names.size());
    }

    void Run() override {
        keys.Clear();
        for (const FetchedCombination& combination : names)
            keys.Add(*collator, combination.name, combination.index);
        keys.Sort(keys.keys);
        benchmark::DoNotOptimize(keys.keys.data());
    }

private:
    std::unique_ptr<icu::Collator> collator;
    std::vector<FetchedCombination> names;
    SortKeys keys;
};

class FetchAndSortFloor : public Measured {
public:
    explicit FetchAndSortFloor(const ProjectSize& size)
        : host(StartMeasuringHost(ProjectWithGermanNames(size), TableProbeFile)),
          services(ProbeServiceTable()) {
        const std::unique_ptr<icu::Collator> collator = GermanCollator();
        for (const Bench::LayerCombination& combination : host->GetProject().Combinations())
            keys.Add(*collator, combination.name, combination.index);
        fetched.reserve(size.combinations);
        sorted.reserve(size.combinations);
    }

    void Run() override {
        fetched.clear();
        services.EnumerateCombinationsInto(fetched);
        sorted = keys.keys;
        keys.Sort(sorted);
        benchmark::DoNotOptimize(sorted.data());
    }

    void Check() override {
        RequireNoFailure(*host);
        if (fetched.size() != keys.keys.size())
            throw std::runtime_error("the fetch copied " + std::to_string(fetched.size()) + " combinations");
    }

private:
    std::unique_ptr<Bench::Host> host;
    HostServices services;
    SortKeys keys;
    std::vector<FetchedCombination> fetched;
    std::vector<SortKeys::Key> sorted;
};

} // namespace

void AddCatalogueBenchmarks(Registry& registry) {
    std::vector<ProjectSize> sizes = RealProjects;
    sizes.push_back(LargeCatalogue);
    for (const ProjectSize& size : sizes) {
        const std::string suffix = "/" + size.Name();
        const auto items = static_cast<double>(size.combinations);
        const auto palette = [size](PaletteRefresh::Before before) {
            return [size, before] { return std::make_unique<PaletteRefresh>(size, before); };
        };
        registry.Add(
            {"PaletteFirstFill" + suffix, palette(PaletteRefresh::Before::Clear), items, true, true});
        registry.Add(
            {"PaletteChangedRefill" + suffix, palette(PaletteRefresh::Before::Rename), items, true, true});
        registry.Add({"PaletteUnchangedRefresh" + suffix, palette(PaletteRefresh::Before::Nothing), items,
                      false, true});
        registry.Add({"SortKeysFloor" + suffix, [size] { return std::make_unique<SortKeysFloor>(size); },
                      items, false, true});
        registry.Add({"FetchAndSortFloor" + suffix,
                      [size] { return std::make_unique<FetchAndSortFloor>(size); }, items, false, true});
    }
}

} // namespace Benchmarks
