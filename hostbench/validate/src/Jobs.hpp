// The jobs a validator's child process does, by kind: a whole check, or a part of one that runs in a child of
// its own (a first load, a random session, a fault point). The parent names the job and passes its
// parameters; the child, this program started again, finds the job by its kind and runs it.
#pragma once

#include "Validate/Check.hpp"

#include <nlohmann/json.hpp>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Validate {

struct JobDefinition {
    std::string_view kind;
    // Runs in the child; returns the result its parent reads.
    std::string (*run)(CheckContext& context, const nlohmann::json& parameters) = nullptr;
};

std::span<const JobDefinition> AllJobs();
// Throws std::invalid_argument for a kind no job has.
const JobDefinition& FindJob(std::string_view kind);

ChildJob MakeJob(std::string kind, const nlohmann::json& parameters = nlohmann::json::object());

// The settings as a child receives them.
nlohmann::json SettingsToJson(const Settings& settings);
Settings SettingsFromJson(const nlohmann::json& json);

} // namespace Validate
