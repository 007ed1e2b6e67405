/*
 * Holds the table of jobs a child process can do, and carries the settings to it as JSON. The
 * starting side packs a kind and its parameters with MakeJob and the settings with SettingsToJson;
 * the child's side looks the kind up with FindJob and restores the settings with SettingsFromJson.
 * The "check" job finds a check by name, runs its body and returns the outcome as payload text.
 */
#include "Jobs.hpp"

#include "checks/CheckGroups.hpp"

#include <Bench/Utf8Path.hpp>
#include <Validate/Catalog.hpp>

#include <algorithm>
#include <stdexcept>

namespace Validate {

namespace {

// A whole check: the child is the check's process.
std::string RunCheck(CheckContext& context, const nlohmann::json& parameters) {
    const std::string name = parameters.at("name").get<std::string>();
    // Kept in a variable because the iterator found below points into it and is used until the
    // body has run.
    const auto checks = AllChecks();
    const auto check = std::find_if(checks.begin(), checks.end(),
                                    [&](const CheckDefinition& each) { return each.name == name; });
    if (check == checks.end())
        throw std::invalid_argument("no check is called \"" + name + "\"");
    Outcome outcome = RunCheckBody(*check, context);
    // Read after the body, because the children it measures are started while the check runs.
    outcome.childrenPeakKiB = context.ChildrenPeakKiB();
    return ToPayload(outcome);
}

// FindJob takes the first match, so a later job with a kind already in the list would never be
// found.
std::vector<JobDefinition> BuildJobs() {
    std::vector<JobDefinition> jobs{JobDefinition{"check", &RunCheck}};
    AddSessionJobs(jobs);
    AddRandomSessionJobs(jobs);
    AddFaultJobs(jobs);
    return jobs;
}

} // namespace

std::span<const JobDefinition> AllJobs() {
    // Built on the first call and kept until the program ends. The spans given out here and the
    // references from FindJob point into this vector, so it must not change afterwards.
    static const std::vector<JobDefinition> jobs = BuildJobs();
    return jobs;
}

const JobDefinition& FindJob(std::string_view kind) {
    const auto jobs = AllJobs();
    const auto found =
        std::find_if(jobs.begin(), jobs.end(), [&](const JobDefinition& job) { return job.kind == kind; });
    if (found == jobs.end())
        throw std::invalid_argument("no job of the validator is called \"" + std::string(kind) + "\"");
    return *found;
}

ChildJob MakeJob(std::string kind, const nlohmann::json& parameters) {
    // By default dump throws on a string that is not valid UTF-8; the replace handler puts U+FFFD
    // there instead.
    return ChildJob{std::move(kind),
                    parameters.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

nlohmann::json SettingsToJson(const Settings& settings) {
    nlohmann::json json = {{"module", Bench::Utf8(settings.module)},
                           {"level", settings.level},
                           {"seed", settings.seed},
                           {"unitMilliseconds", settings.unitLimit.count()},
                           {"replayDirectory", Bench::Utf8(settings.replayDirectory)},
                           {"program", Bench::Utf8(settings.program)}};
    // The key is left out when no step count was set, and SettingsFromJson tests for its presence.
    // A count of 0 is still sent.
    if (settings.steps)
        json["steps"] = *settings.steps;
    return json;
}

// The keys must match those of SettingsToJson: at() throws for a missing one. A member that is not
// sent keeps its default in the child.
Settings SettingsFromJson(const nlohmann::json& json) {
    Settings settings;
    settings.module = Bench::PathFromUtf8(json.at("module").get<std::string>());
    settings.level = json.at("level").get<int>();
    settings.seed = json.at("seed").get<std::uint64_t>();
    settings.unitLimit = std::chrono::milliseconds(json.at("unitMilliseconds").get<long long>());
    settings.replayDirectory = Bench::PathFromUtf8(json.at("replayDirectory").get<std::string>());
    settings.program = Bench::PathFromUtf8(json.at("program").get<std::string>());
    if (json.contains("steps"))
        settings.steps = json.at("steps").get<std::size_t>();
    return settings;
}

} // namespace Validate
