// The bench's own minimal path for the store that the add-on makes, as the reference for its cost: the
// host's service table called directly, no module in between. Read the combination, enumerate the layers
// into a std::vector, build the API_LayerStatTable from it, hand it to the same modify, make the
// combination current.
#pragma once

#include <ACAPI/ACAPI.hpp>

#include <vector>

namespace Benchmarks {

struct EnumeratedLayer {
    API_AttributeIndex index;
    API_LayerStat state;
};

class BaselineStore {
public:
    // The table must stay valid while this object is used: the one the host handed to the loaded probe.
    explicit BaselineStore(const API_ServiceTable& table) : table(table) {}

    // The whole store. Returns 0 or the first failing service's code.
    GSErrCode Store(API_AttributeIndex index) const;

    // Its steps, for measuring them one by one.
    GSErrCode ReadCombination(API_AttributeIndex index, API_Attribute* combination) const;
    GSErrCode EnumerateLayers(std::vector<EnumeratedLayer>* layers) const;
    static API_LayerStatTable TableOf(const std::vector<EnumeratedLayer>& layers);
    GSErrCode WriteAndMakeCurrent(API_Attribute* combination, API_LayerStatTable* states) const;

private:
    const API_ServiceTable& table;
};

// The table that the loaded ServiceTableProbe.apx was handed. Throws std::runtime_error when the probe is not
// loaded or has no table yet.
const API_ServiceTable& ProbeServiceTable();

} // namespace Benchmarks
