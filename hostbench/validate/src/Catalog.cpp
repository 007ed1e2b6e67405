/*
 * Builds the list of checks once and picks from it those a run is to do. The check groups append
 * to one vector, which stays as built until the program ends, so a selection can hold plain
 * pointers into it. Requested names are all tested before anything is selected, and one that fits
 * neither a check nor a group throws.
 */
#include "Validate/Catalog.hpp"

#include "checks/CheckGroups.hpp"

#include <Bench/Quoted.hpp>

#include <algorithm>
#include <stdexcept>

namespace Validate {

namespace {

std::vector<CheckDefinition> BuildCatalog() {
    std::vector<CheckDefinition> checks;
    // The order of these calls is the order in which selected checks are listed.
    AddLoadingChecks(checks);
    AddLifecycleChecks(checks);
    AddGrowthChecks(checks);
    AddMessageChecks(checks);
    AddModalChecks(checks);
    AddProcessStateChecks(checks);
    AddSessionChecks(checks);
    AddRandomSessionChecks(checks);
    AddFaultChecks(checks);
    return checks;
}

bool Matches(const CheckDefinition& check, const std::string& name) {
    return check.name == name || check.Group() == name;
}

} // namespace

std::span<const CheckDefinition> AllChecks() {
    static const std::vector<CheckDefinition> checks = BuildCatalog();
    return checks;
}

// Names replace the level: a check of level 7 asked for by name is selected even when `level` is
// 1. A check named twice, or by both name and group, still appears once.
std::vector<const CheckDefinition*> SelectChecks(int level, const std::vector<std::string>& only) {
    for (const std::string& name : only) {
        const auto all = AllChecks();
        if (std::none_of(all.begin(), all.end(),
                         [&](const CheckDefinition& check) { return Matches(check, name); })) {
            std::string message = "no check or group is called " + Bench::Quoted(name) + "; the checks:";
            for (const CheckDefinition& check : all)
                message.append(" ").append(check.name);
            throw std::invalid_argument(message);
        }
    }
    std::vector<const CheckDefinition*> selected;
    for (const CheckDefinition& check : AllChecks()) {
        const bool chosen = only.empty()
                                ? check.level <= level
                                : std::any_of(only.begin(), only.end(),
                                              [&](const std::string& name) { return Matches(check, name); });
        if (chosen)
            selected.push_back(&check);
    }
    return selected;
}

} // namespace Validate
