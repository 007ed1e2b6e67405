#include <Bench/LargeProject.hpp>

#include <string>

namespace Bench {

namespace {

// Every seventh layer hidden, every eleventh locked, every thirteenth wireframe: a mix without a pattern
// that a store could get right by accident.
GSFlags FlagsOfLayer(UInt32 number) {
    GSFlags flags = 0;
    if (number % 7 == 0)
        flags |= API_LayerFlag_Hidden;
    if (number % 11 == 0)
        flags |= API_LayerFlag_Locked;
    if (number % 13 == 0)
        flags |= API_LayerFlag_Wireframe;
    return flags;
}

GS::UniString Numbered(const char* stem, UInt32 number) {
    return GS::UniString((std::string(stem) + " " + std::to_string(number)).c_str());
}

} // namespace

Project MakeLargeProject(UInt32 layerCount, UInt32 combinationCount) {
    Project project;
    for (UInt32 number = 1; number <= layerCount; ++number)
        project.AppendLayerUnchecked(Numbered("Ebene", number), FlagsOfLayer(number),
                                     static_cast<Int32>(number % 9 + 1));
    const std::vector<LayerState> states = project.CurrentLayerStates();
    for (UInt32 number = 1; number <= combinationCount; ++number)
        project.AppendCombinationUnchecked(Numbered("Kombination", number), states);
    if (combinationCount > 0)
        project.RestoreCurrent(project.Combinations().front().index);
    return project;
}

} // namespace Bench
