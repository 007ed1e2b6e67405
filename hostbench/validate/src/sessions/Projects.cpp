#include "Projects.hpp"

#include <Bench/ProjectFile.hpp>

#include <cstring>
#include <string>
#include <utility>

namespace Validate {

namespace {

constexpr UInt32 ManyLayers = 2500;

GS::UniString Text(const char* utf8) {
    return GS::UniString::FromUtf8(utf8, std::strlen(utf8));
}

// The sample, shared: every second combination reserved for the user.
Bench::Project Shared() {
    Bench::Project project = Bench::SampleProject();
    project.SetShared(true);
    bool reserved = true;
    for (const Bench::LayerCombination& combination : std::vector(project.Combinations())) {
        project.SetReserved(combination.index, reserved);
        reserved = !reserved;
    }
    return project;
}

// Two layers, and combinations named as a user might type the names of others: in another case, with
// blanks around them, the generated names of the random sessions' own.
Bench::Project FewLayers() {
    Bench::Project project;
    project.AddLayer(Text("Wände"));
    project.AddLayer(Text("Dach"), API_LayerFlag_Hidden, 2);
    for (const char* name : {"Kombination 1", "kombination 2", " Grünanlage", "Grünanlage ", "Entwurf"})
        project.AddCombinationFromLayers(Text(name));
    return project;
}

// Hidden, locked and wireframe layers in rhythms that meet only now and then: a mix that a store could not
// get right by accident.
GSFlags FlagsOfLayer(UInt32 number) {
    const std::pair<UInt32, GSFlags> rhythms[] = {
        {3, API_LayerFlag_Hidden}, {5, API_LayerFlag_Locked}, {8, API_LayerFlag_Wireframe}};
    GSFlags flags = 0;
    for (const auto& [every, flag] : rhythms)
        if (number % every == 0)
            flags |= flag;
    return flags;
}

GS::UniString Numbered(const char* stem, UInt32 number) {
    return Text((std::string(stem) + " " + std::to_string(number)).c_str());
}

} // namespace

Bench::Project LargeProject(UInt32 layerCount, UInt32 combinationCount) {
    Bench::Project project;
    for (UInt32 number = 1; number <= layerCount; ++number)
        project.AddLayer(Numbered("Ebene", number), FlagsOfLayer(number), static_cast<Int32>(number % 9 + 1));
    const std::vector<Bench::LayerState> states = project.CurrentLayerStates();
    for (UInt32 number = 1; number <= combinationCount; ++number)
        project.AddCombination(Numbered("Kombination", number), states);
    if (combinationCount > 0)
        project.RestoreCurrent(project.Combinations().front().index);
    return project;
}

std::vector<ProjectVariant> ProjectVariants() {
    std::vector<ProjectVariant> variants;
    variants.push_back(ProjectVariant{"sample", Bench::SampleProject(), true});
    variants.push_back(ProjectVariant{"shared", Shared(), true});
    variants.push_back(ProjectVariant{"few-layers", FewLayers(), true});
    variants.push_back(ProjectVariant{"many-layers", LargeProject(ManyLayers, 3), false});
    variants.push_back(ProjectVariant{"empty", Bench::Project(), true});
    return variants;
}

ProjectFiles::ProjectFiles() {
    for (const ProjectVariant& variant : ProjectVariants()) {
        files.push_back(folder.Path() / (variant.name + ".json"));
        Bench::SaveProjectFile(variant.project, files.back());
        if (variant.opened)
            opened.push_back(files.back());
    }
}

} // namespace Validate
