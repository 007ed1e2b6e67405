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
};

// The states of every layer of one store or create, keyed by the layer's attribute index.
using LayerStatTable = GS::HashTable<API_AttributeIndex, API_LayerStat>;

// All layer combinations of the project, sorted by name (entries whose names compare equal come out in no
// defined order). Throws LCError when the host cannot list them.
GS::Array<LayerCombination> GetLayerCombinations();

// Adds the state of every layer of the project to the table. Returns the host's code for the enumeration;
// on failure the table may hold the layers delivered before it, and the caller discards it.
GSErrCode CollectLayerStates(LayerStatTable& table);

// Writes the state of every layer into the combination and makes it the current one. Returns 0, or the code
// of the first host call that failed, unchanged.
GSErrCode StoreLayerStates(API_AttributeIndex index);

// Creates a combination of that name holding the state of every layer and makes it the current one. The
// name goes to the host as it is: neither its emptiness nor its uniqueness is tested here. Returns 0, or the
// code of the first host call that failed (APIERR_NAMEINUSE when the name is taken).
GSErrCode CreateLayerCombination(GS::UniString name);
