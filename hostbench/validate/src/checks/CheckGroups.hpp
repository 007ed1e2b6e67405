// Each group of checks adds its own to the catalogue.
#pragma once

#include "Jobs.hpp"
#include "Validate/Check.hpp"

#include <vector>

namespace Validate {

void AddLoadingChecks(std::vector<CheckDefinition>& checks);
void AddLifecycleChecks(std::vector<CheckDefinition>& checks);
void AddMessageChecks(std::vector<CheckDefinition>& checks);
void AddProcessStateChecks(std::vector<CheckDefinition>& checks);
void AddSessionChecks(std::vector<CheckDefinition>& checks);
void AddFaultChecks(std::vector<CheckDefinition>& checks);
void AddRandomSessionChecks(std::vector<CheckDefinition>& checks);

// The jobs that checks give to children of their own.
void AddSessionJobs(std::vector<JobDefinition>& jobs);
void AddRandomSessionJobs(std::vector<JobDefinition>& jobs);
void AddFaultJobs(std::vector<JobDefinition>& jobs);

} // namespace Validate
