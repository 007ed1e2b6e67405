// The layer combinations of the open project: listing them, and writing the layer states in effect right
// now into an existing or a new one. Everything here runs on the host's user-interface thread.
#pragma once

#include <ACAPI/ACAPI.hpp>
#include <GSRoot/Array.hpp>
#include <GSRoot/HashTable.hpp>
#include <GSRoot/UniString.hpp>

// One entry of the catalogue: a layer combination as the host names it.
struct LayerCombination {
    API_AttributeIndex index;
    GS::UniString name;
    Int32 storedLayerCount = 0; // the layer states it holds, as the host counts them
};

// The states of every layer of one store or create, keyed by the layer's attribute index.
using LayerStatTable = GS::HashTable<API_AttributeIndex, API_LayerStat>;

// All layer combinations of the project, sorted by name (entries whose names compare equal come out in no
// defined order). Throws LCError when the host cannot list them.
GS::Array<LayerCombination> GetLayerCombinations();

// The two steps of GetLayerCombinations, for a caller that may not need the order: every combination in the
// order the host delivers them (throws LCError when the host cannot list them; `expectedCount` makes room
// for that many at once), and the sort by name, in the order of GS::UniString's operator<.
GS::Array<LayerCombination> FetchLayerCombinations(UInt32 expectedCount = 0);
void SortByName(GS::Array<LayerCombination>& combinations);

// Adds the state of every layer of the project to the table. Returns the host's code for the enumeration;
// on failure the table may hold the layers delivered before it, and the caller discards it. A table made
// with a size hint for the layers expected is spared its growths, the last of which holds the old storage and
// the new at once.
GSErrCode CollectLayerStates(LayerStatTable& table);

// Writes the state of every layer into the combination and makes it the current one. Returns 0, or the code
// of the first host call that failed, unchanged.
GSErrCode StoreLayerStates(API_AttributeIndex index);

// The number of layers a new combination will likely hold: the most that one of `combinations` stored (each
// store writes every layer), 0 when none tells.
UInt32 ExpectedLayerCount(const GS::Array<LayerCombination>& combinations);

// Creates a combination of that name holding the state of every layer and makes it the current one, its
// table sized for `expectedLayers` (0: not known). Returns 0, or the code of the first host call that failed
// (APIERR_NAMEINUSE when the name is taken).
GSErrCode CreateLayerCombination(GS::UniString name, UInt32 expectedLayers);
