// The open project as the bench host keeps it: layers, layer combinations, the current combination, and
// whether it is a shared project in which combinations must be reserved before they can be changed.
//
// Indices: every layer and every combination gets a positive index from its own counter, which only grows:
// an index is never given again within the project, not even after the attribute was deleted. Indices go
// up to MaxAttributeIndex; a counter past it has no index left, and a new attribute is then refused.
//
// Names: layer names are unique among layers and combination names among combinations, without regard to
// case (full Unicode case folding). Names are GS::UniString so that the service table can hand them out
// without allocating.
//
// Two kinds of change:
//  - edits as a user makes them in the host (AddLayer, RenameCombination, MakeCurrent, ...): they throw
//    Bench::Error with a one-line reason and change nothing when they cannot be done;
//  - the host's own semantics behind the service table (CreateCombination, ModifyCombination, SetCurrent,
//  ...):
//    they return a host code and change nothing unless they return 0.
// Every change that succeeds raises Revision().
#pragma once

#include <ACAPI/ACAPI.hpp>
#include <Bench/NameIndex.hpp>
#include <GSRoot/Definitions.hpp>
#include <GSRoot/UniString.hpp>

#include <cstddef>
#include <limits>
#include <span>
#include <vector>

namespace Bench {

// The largest index the host hands out. A counter may stand one above it: no index is left then.
constexpr API_AttributeIndex MaxAttributeIndex = std::numeric_limits<API_AttributeIndex>::max() - 1;

struct Layer {
    API_AttributeIndex index = 0;
    GS::UniString name;
    GSFlags flags = 0; // API_LayerFlag_* and the host's further bits
    Int32 intersectionGroup = 1;
};

// One layer's state as a combination stores it.
struct LayerState {
    API_AttributeIndex layer = 0;
    API_LayerStat stat{};
};

struct LayerCombination {
    API_AttributeIndex index = 0;
    GS::UniString name;
    GSFlags flags = 0;
    // The count of layer entries as the host stores it: set by create and modify as given, which need not
    // equal states.size().
    Int32 layerCount = 0;
    std::vector<LayerState> states; // ascending by layer index, each layer at most once
    bool reserved = false;          // for this user; matters only in a shared project

    // The stored state of `layer`, or null.
    const API_LayerStat* FindState(API_AttributeIndex layer) const;
};

// A layer's state as a combination would store it now: the low 16 bits of its flags and its group.
API_LayerStat StateOf(const Layer& layer);

class Project {
public:
    Project() = default;

    // Reading.
    const std::vector<Layer>& Layers() const { return layers; }                        // ascending by index
    const std::vector<LayerCombination>& Combinations() const { return combinations; } // ascending by index
    const Layer* FindLayer(API_AttributeIndex index) const;
    const Layer* FindLayer(const GS::UniString& name) const; // without regard to case
    const LayerCombination* FindCombination(API_AttributeIndex index) const;
    const LayerCombination* FindCombination(const GS::UniString& name) const; // without regard to case
    // The current combination's index; 0 when none is current (the host shows "Individuell").
    API_AttributeIndex CurrentCombination() const { return current; }
    bool IsShared() const { return shared; }
    // Every layer's state now, ascending by layer index.
    std::vector<LayerState> CurrentLayerStates() const;
    // The index the next layer / combination will get.
    API_AttributeIndex NextLayerIndex() const { return nextLayerIndex; }
    API_AttributeIndex NextCombinationIndex() const { return nextCombinationIndex; }
    // Raised by every change.
    UInt64 Revision() const { return revision; }

    // Edits as a user makes them. Each throws Bench::Error (and changes nothing) for an unknown index, an
    // empty name, a name in use or, when adding, no index left.
    API_AttributeIndex AddLayer(const GS::UniString& name, GSFlags flags = 0, Int32 intersectionGroup = 1);
    void RenameLayer(API_AttributeIndex index, const GS::UniString& name);
    // Also drops the layer's state from every combination (and lowers that combination's count by one).
    void DeleteLayer(API_AttributeIndex index);
    void SetLayerFlags(API_AttributeIndex index, GSFlags flags);
    void SetLayerGroup(API_AttributeIndex index, Int32 intersectionGroup);

    // A combination storing `states`, its count set to their number. A state of a layer that does not exist
    // is an error.
    API_AttributeIndex AddCombination(const GS::UniString& name, std::vector<LayerState> states,
                                      GSFlags flags = 0);
    // A combination storing every layer's state now.
    API_AttributeIndex AddCombinationFromLayers(const GS::UniString& name);
    void RenameCombination(API_AttributeIndex index, const GS::UniString& name);
    // Deleting the current combination leaves none current.
    void DeleteCombination(API_AttributeIndex index);
    // Replaces the stored states (the count follows them).
    void SetCombinationStates(API_AttributeIndex index, std::vector<LayerState> states);
    // Makes the combination current and applies its states to the layers (see SetCurrent); 0 makes none
    // current and changes no layer.
    void MakeCurrent(API_AttributeIndex index);
    void SetShared(bool isShared);
    // A misbehaving host's project: combination names need not be unique (off at start).
    void AllowDuplicateCombinationNames(bool allow) { duplicateNamesAllowed = allow; }
    void SetReserved(API_AttributeIndex combination, bool isReserved);

    // Loading a saved project: attributes with their own indices (1 to MaxAttributeIndex and not yet used,
    // names unique), and the counters (never below what is in use, at most MaxAttributeIndex + 1). Throw
    // Bench::Error.
    void InsertLayer(Layer layer);
    void InsertCombination(LayerCombination combination);
    // Makes the combination current (0: none) as it was saved: the layers are left as they are.
    void RestoreCurrent(API_AttributeIndex index);
    void SetNextIndices(API_AttributeIndex nextLayer, API_AttributeIndex nextCombination);

    // The host's semantics behind the service table.
    // A combination named `name` (empty: APIERR_BADPARS; in use: APIERR_NAMEINUSE) storing `states`
    // (ascending by layer, unique), with `layerCount` and `flags` as given; its index into *newIndex.
    // APIERR_BADINDEX when no index is left to hand out.
    GSErrCode CreateCombination(const GS::UniString& name, GSFlags flags, Int32 layerCount,
                                std::vector<LayerState> states, API_AttributeIndex* newIndex);
    // Writes the record as given: the name when `name` is not null, the flags, the count, and the states when
    // `states` is not null (they replace the old ones). APIERR_BADINDEX for no such combination,
    // APIERR_NOTRESERVED in a shared project when it is not reserved, APIERR_BADPARS for an empty name,
    // APIERR_NAMEINUSE for another combination's name.
    GSErrCode ModifyCombination(API_AttributeIndex index, const GS::UniString* name, GSFlags flags,
                                Int32 layerCount, std::vector<LayerState>* states);
    // As CreateCombination.
    GSErrCode CreateLayer(const GS::UniString& name, GSFlags flags, Int32 intersectionGroup,
                          API_AttributeIndex* newIndex);
    GSErrCode ModifyLayer(API_AttributeIndex index, const GS::UniString* name, GSFlags flags,
                          Int32 intersectionGroup);
    // Makes the combination current and applies its states to the layers it stores: the low 16 bits of each
    // state's flags replace the layer's low 16 bits, and the group replaces the layer's group. A state for a
    // layer that no longer exists is passed over. APIERR_BADINDEX for no such combination (0 included).
    GSErrCode SetCurrent(API_AttributeIndex index);

private:
    Layer* FindLayerToChange(API_AttributeIndex index);
    LayerCombination* FindCombinationToChange(API_AttributeIndex index);
    void RequireFreeLayerName(const GS::UniString& name, API_AttributeIndex except) const;
    void RequireFreeCombinationName(const GS::UniString& name, API_AttributeIndex except) const;
    bool CombinationNameInUse(const GS::UniString& name, API_AttributeIndex except) const;
    bool LayerNameInUse(const GS::UniString& name, API_AttributeIndex except) const;
    std::vector<LayerState> KeepExistingLayers(std::vector<LayerState> states) const;
    static void RequireIndexLeft(API_AttributeIndex next, const char* what);
    void ApplyStates(std::span<const LayerState> states);
    // Adds with the next index, once the name is known to be free. Throw Bench::Error when no index is left.
    API_AttributeIndex AppendLayer(GS::UniString name, GSFlags flags, Int32 intersectionGroup);
    API_AttributeIndex AppendCombination(GS::UniString name, std::vector<LayerState> states);
    void Changed() { ++revision; }

    std::vector<Layer> layers;
    std::vector<LayerCombination> combinations;
    NameIndex layerNames;
    NameIndex combinationNames;
    API_AttributeIndex current = 0;
    API_AttributeIndex nextLayerIndex = 1;
    API_AttributeIndex nextCombinationIndex = 1;
    bool shared = false;
    bool duplicateNamesAllowed = false;
    UInt64 revision = 0;
};

// Sorts states ascending by layer and keeps the first of each layer.
std::vector<LayerState> NormalizeStates(std::vector<LayerState> states);

} // namespace Bench
