// A module that does nothing but keep the service table the host hands over, so that the baseline can call
// the host's services directly, with no add-on in between. It registers nothing and adds no work of its
// own to any call.
#include <ACAPI/ACAPI.hpp>

#include <cstring>

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

API_ServiceTable handedOverTable{};

Int32 DescribeAddOn(API_AddOnDescription* description) {
    if (description == nullptr)
        return API_AddOnLoad_Declined;
    try {
        description->name = "Service table probe";
        description->description = "Hands the host's service table to the benchmarks";
    } catch (...) {
        // Out of memory while describing: the probe still loads.
    }
    return API_AddOnLoad_Normal;
}

GSErrCode RegisterInterface(void*) {
    return NoError;
}

GSErrCode Initialize(void*) {
    return NoError;
}

GSErrCode ReleaseAddOn(void*, void*) {
    return NoError;
}

} // namespace

PROBE_EXPORT void GetExportedFuncAddrs(API_EntryTable* table) {
    if (table == nullptr)
        return;
    std::memset(table, 0, sizeof(API_EntryTable));
    table->interfaceStamp = API_InterfaceStamp;
    table->describeAddOn = &DescribeAddOn;
    table->registerInterface = &RegisterInterface;
    table->initialize = &Initialize;
    table->releaseAddOn = &ReleaseAddOn;
    table->buildStamp = API_BuildStamp;
}

PROBE_EXPORT GSErrCode SetImportedFuncAddrs(const API_ServiceTable* table) {
    if (table == nullptr)
        return APIERR_BADPARS;
    std::memcpy(&handedOverTable, table, sizeof(API_ServiceTable));
    return NoError;
}

// The table as the host handed it over; all zero before that.
PROBE_EXPORT const API_ServiceTable* ServiceTableProbeTable() {
    return &handedOverTable;
}
