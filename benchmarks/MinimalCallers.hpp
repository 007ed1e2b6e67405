// The floors of the add-on's work: minimal callers that make exactly the calls the add-on's description
// prescribes, straight through the host's service table, with nothing of the add-on's around them (no
// dispatch, no windows of its own, no alerts). The add-on, doing the same through its module on the same
// host, is held against them.
#pragma once

#include <ACAPI/ACAPI.hpp>
#include <DG/DG.hpp>
#include <GSRoot/Array.hpp>
#include <GSRoot/UniString.hpp>

namespace Benchmarks {

// A store: read the combination (HostGetAttribute, no name), enumerate the layers into a LayerStatTable
// created empty that grows as GS::HashTable does by default, write the table with the record as read,
// make the combination current. Returns the first code that is not 0, or 0.
GSErrCode MinimalStore(const API_ServiceTable& host, API_AttributeIndex index);

// A create: enumerate the layers into an empty LayerStatTable, create a combination of `name` with the
// table's count of entries, make it current.
GSErrCode MinimalCreate(const API_ServiceTable& host, GS::UniString name);

// A palette list kept in step with the catalogue: the list of the add-on's palette resource, built from the
// add-on's own resources (the same window and list as the add-on's palette), and the copy it shows.
class MinimalPaletteList {
public:
    explicit MinimalPaletteList(GSResModule addOnResources);

    // Fetch the catalogue (enumerate the combinations into an empty GS::Array, sort it with
    // GS::UniString::operator<), compare it with the copy position by position, and on a difference rebuild
    // the rows through the toolkit: delete them all, then a row for each, its text the name. Returns the
    // enumeration's code.
    GSErrCode Refresh(const API_ServiceTable& host);

    Int16 Rows() const { return list.GetItemCount(); }

private:
    struct Listed {
        API_AttributeIndex index;
        GS::UniString name;
    };

    DG::Palette palette;
    DG::SingleSelListBox list;
    GS::Array<Listed> shown;
};

} // namespace Benchmarks
