// The host's own services, called directly: the floors that the add-on's store and create are measured
// against. The service table is the one that the bench host handed to ServiceTableProbe.apx, a module that
// keeps it and does nothing else, so no add-on code runs between these calls and the host.
#pragma once

#include <ACAPI/ACAPI.hpp>
#include <GSRoot/UniString.hpp>

#include <vector>

namespace Benchmarks {

// One record of the memory floor: what a store must at least write for each layer.
struct LayerRecord {
    API_AttributeIndex index;
    API_LayerStat state;
};
static_assert(sizeof(LayerRecord) == 12);

// One combination as a fetch copies it.
struct FetchedCombination {
    API_AttributeIndex index;
    GS::UniString name;
};

class HostServices {
public:
    // The table must stay valid while this object is used: the one the host handed to the loaded probe.
    explicit HostServices(const API_ServiceTable& table) : table(table) {}

    // Each throws std::runtime_error naming the service when it answers anything but 0.
    // The enumeration of every layer into `states`, which should have room for them all.
    void EnumerateLayersInto(API_LayerStatTable& states) const;
    // The enumeration of every layer, each written as its 12 bytes to records[position].
    void EnumerateLayersInto(std::vector<LayerRecord>& records) const;
    // The enumeration of every combination, each copied (index and name) to the end of `combinations`.
    void EnumerateCombinationsInto(std::vector<FetchedCombination>& combinations) const;
    void Modify(API_Attribute& combination, API_LayerStatTable& states) const;
    // Creates a combination of `name` holding `states`; returns its index.
    API_AttributeIndex Create(GS::UniString& name, API_LayerStatTable& states) const;
    void MakeCurrent(API_AttributeIndex index) const;
    // The combination's record as the host has it, for a modify.
    API_Attribute ReadCombination(API_AttributeIndex index) const;

private:
    const API_ServiceTable& table;
};

// The table that the loaded ServiceTableProbe.apx was handed. Throws std::runtime_error when the probe is not
// loaded or has no table yet.
const API_ServiceTable& ProbeServiceTable();

} // namespace Benchmarks
