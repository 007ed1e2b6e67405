/*
 * Looks up layers and combinations by name and puts the project into words. The two finders return
 * references to what the project's own lookup points at, so these must not be used after that
 * element is gone; a failed lookup throws a Failure that lists the existing names. DescribeProject
 * builds the project's lines with the help of the two smaller describing functions.
 */
#include "ProjectLookup.hpp"

#include "RunnerState.hpp"
#include "Script/Lexer.hpp"

#include <cstdio>

namespace Script {

namespace {

// Serves layers and combinations alike, as it needs only their name. The result completes the
// bracket in the finders' messages, also for an empty project.
template <typename Attribute>
std::string KnownNames(const std::vector<Attribute>& attributes) {
    if (attributes.empty())
        return "there are none";
    std::string names;
    for (const Attribute& each : attributes)
        names += (names.empty() ? "" : ", ") + Quote(each.name.ToUtf8());
    return "there are " + names;
}

std::string Hex(std::uint32_t value) {
    // "0x", at most eight digits and the closing null take 11 bytes, so any 32-bit value fits.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%X", static_cast<unsigned>(value));
    return buffer;
}

} // namespace

const Bench::Layer& FindLayer(const Bench::Project& project, const std::string& name) {
    if (const Bench::Layer* layer = project.FindLayer(ToUniString(name)))
        return *layer;
    throw Failure("no layer " + Quote(name) + " in the project (" + KnownNames(project.Layers()) + ")");
}

const Bench::LayerCombination& FindCombination(const Bench::Project& project, const std::string& name) {
    if (const Bench::LayerCombination* combination = project.FindCombination(ToUniString(name)))
        return *combination;
    throw Failure("no layer combination " + Quote(name) + " in the project (" +
                  KnownNames(project.Combinations()) + ")");
}

std::string DescribeLayerState(GSFlags flags, Int32 group) {
    std::string words = (flags & API_LayerFlag_Hidden) ? "hidden" : "shown";
    words += (flags & API_LayerFlag_Locked) ? ", locked" : ", unlocked";
    words += (flags & API_LayerFlag_Wireframe) ? ", wireframe" : ", solid";
    words += ", group " + std::to_string(group);
    // Bits without a word of their own are shown as a number, so none goes unseen. Hidden together
    // with 0x100 in group 1 reads "hidden, unlocked, solid, group 1, bits 0x100".
    const GSFlags further = flags & ~(API_LayerFlag_Hidden | API_LayerFlag_Locked | API_LayerFlag_Wireframe);
    if (further != 0)
        words += ", bits " + Hex(further);
    return words;
}

std::string DescribeCurrent(const Bench::Project& project) {
    // The lookup gives null when no combination is current, which becomes the unquoted none; a
    // combination of that name would appear in quotes.
    const Bench::LayerCombination* current = project.FindCombination(project.CurrentCombination());
    return current == nullptr ? "none" : Quote(current->name.ToUtf8());
}

std::vector<std::string> DescribeProject(const Bench::Project& project) {
    std::vector<std::string> lines;
    lines.push_back("project: " + std::to_string(project.Layers().size()) + " layers, " +
                    std::to_string(project.Combinations().size()) + " layer combinations, current " +
                    DescribeCurrent(project) + (project.IsShared() ? ", shared" : ""));
    for (const Bench::Layer& layer : project.Layers())
        lines.push_back("  layer " + std::to_string(layer.index) + " " + Quote(layer.name.ToUtf8()) + ": " +
                        DescribeLayerState(layer.flags, layer.intersectionGroup));
    for (const Bench::LayerCombination& combination : project.Combinations()) {
        std::string line = "  combination " + std::to_string(combination.index) + " " +
                           Quote(combination.name.ToUtf8()) + ": " + std::to_string(combination.layerCount) +
                           " layers stored";
        // Reservation is mentioned only for a shared project.
        if (project.IsShared())
            line += combination.reserved ? ", reserved" : ", not reserved";
        if (combination.index == project.CurrentCombination())
            line += ", current";
        lines.push_back(line);
    }
    return lines;
}

} // namespace Script
