// The service table the host hands over, and the one Host its slots reach.
#pragma once

#include "HostState.hpp"

#include <bitset>

namespace Bench {

// The table with a slot for every operation; those in `removed` are emptied: they answer
// APIERR_MISSINGSERVICE, as the add-on's side does for an empty slot, and the call shows in the transcript.
API_ServiceTable BuildServiceTable(const std::bitset<OperationCount>& removed);

// Where the slots go; null when no Host exists (the slots then answer APIERR_MISSINGSERVICE). Returns false,
// and changes nothing, when `state` is not null and another one is active.
bool ActivateHost(Host::State* state);
void DeactivateHost(Host::State* state);

} // namespace Bench
