// The project that the benchmarks' own host keeps: layers numbered 1 to N (the layer of index i at position
// i - 1) and layer combinations in ascending index order. It holds what a benchmark needs and checks what the
// host's services check, each in time that grows with what it touches, no more.
#pragma once

#include <ACAPI/ACAPI.hpp>
#include <GSRoot/UniString.hpp>

#include <optional>
#include <string>
#include <vector>

namespace Benchmarks {

struct HostLayer {
    GS::UniString name;
    GSFlags flags = 0;
    Int32 intersectionGroup = 1;
};

struct StoredState {
    API_AttributeIndex layer;
    API_LayerStat stat;
};

struct HostCombination {
    API_AttributeIndex index = 0;
    GS::UniString name;
    GSFlags flags = 0;
    Int32 layerCount = 0;
    std::vector<StoredState> states; // as the last write gave them, in its table's order
};

class HostProject {
public:
    // `layerCount` layers "Ebene 1", "Ebene 2", ...: every 7th hidden, every 11th locked, every 13th
    // wireframe, groups 1 to 9, a mix that no store gets right by accident.
    explicit HostProject(UInt32 layerCount);

    const std::vector<HostLayer>& Layers() const { return layers; }
    const std::vector<HostCombination>& Combinations() const { return combinations; }
    // The layer of `index`, or null.
    const HostLayer* FindLayer(API_AttributeIndex index) const;
    HostCombination* FindCombination(API_AttributeIndex index);
    const HostCombination* FindCombination(API_AttributeIndex index) const;
    // Whether a combination has this name, without regard to case.
    bool CombinationNameInUse(const GS::UniString& name) const;

    // A new combination holding `states` (every layer's state now by default); returns its index.
    API_AttributeIndex AddCombination(GS::UniString name, Int32 layerCount, std::vector<StoredState> states);
    API_AttributeIndex AddCombination(GS::UniString name);
    void DeleteCombination(API_AttributeIndex index);

    API_AttributeIndex Current() const { return current; }
    // Makes the combination current and applies its states to the layers it names; false for no such
    // combination.
    bool MakeCurrent(API_AttributeIndex index);

    // Every layer's state now, ascending by layer.
    std::vector<StoredState> CurrentStates() const;
    // Changes the state of every hundredth layer, so that no combination holds the current states any more
    // and a store that wrote nothing shows in the check.
    void MakeStoredStatesStale();
    // Nothing when combination `index` holds exactly the current state of every layer, else the first
    // difference.
    std::optional<std::string> DifferenceFromCurrent(API_AttributeIndex index) const;

private:
    std::vector<HostLayer> layers;
    std::vector<HostCombination> combinations;
    API_AttributeIndex current = 0;
    API_AttributeIndex nextCombinationIndex = 1;
};

// A layer's state as a combination stores it: the low 16 bits of its flags and its group.
API_LayerStat StateOf(const HostLayer& layer);

} // namespace Benchmarks
