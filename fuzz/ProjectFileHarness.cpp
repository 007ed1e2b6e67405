// Project files: any text is either a project or one ProjectFileError, and a project saved and loaded
// again is the same project, counters and all.
#include "FuzzCheck.hpp"

#include <Bench/ProjectFile.hpp>

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Bench::Project project;
    try {
        project = Bench::ParseProject(text, "fuzz.json");
    } catch (const Bench::ProjectFileError&) {
        return 0;
    }
    // A saved project that does not load again throws out of here: that, too, is a finding.
    const std::string saved = Bench::ProjectToJson(project);
    const Bench::Project reloaded = Bench::ParseProject(saved, "saved.json");
    Fuzz::Require(Bench::ProjectToJson(reloaded) == saved, "a saved project loads as the same project");
    return 0;
}
