// Each group of checks adds its own to the catalogue.
#pragma once

#include "Validate/Check.hpp"

#include <vector>

namespace Validate {

void AddLoadingChecks(std::vector<CheckSpec>& checks);
void AddLifecycleChecks(std::vector<CheckSpec>& checks);
void AddMessageChecks(std::vector<CheckSpec>& checks);
void AddProcessStateChecks(std::vector<CheckSpec>& checks);
void AddSessionChecks(std::vector<CheckSpec>& checks);
void AddFaultChecks(std::vector<CheckSpec>& checks);
void AddRandomSessionChecks(std::vector<CheckSpec>& checks);

} // namespace Validate
