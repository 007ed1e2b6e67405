/*
 * Supplies the sample project as JSON text and, through ParseProject, as a Project.
 */
#include <Bench/ProjectFile.hpp>

#include "SampleProjectText.hpp"

namespace Bench {

std::string_view SampleProjectJson() {
    return SampleProjectText;
}

Project SampleProject() {
    return ParseProject(SampleProjectJson(), "office.json");
}

} // namespace Bench
