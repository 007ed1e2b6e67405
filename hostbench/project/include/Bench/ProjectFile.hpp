// Projects as JSON files a person writes by hand and the bench saves.
//
//   {
//     "shared": false,                 optional, default false
//     "current": "Erdgeschoss",        optional: a combination's name, or null for none ("Individuell")
//     "next": {"layer": 20, "combination": 9},   optional: the index counters (never below those in use)
//     "layers": [
//       {"name": "Wände", "flags": ["locked"], "group": 1, "index": 1},
//       {"name": "Hilfslinien", "flags": 4097}
//     ],
//     "combinations": [
//       {"name": "Erdgeschoss", "index": 1, "reserved": true, "flags": 0, "count": 2,
//        "states": [{"layer": "Wände", "flags": [], "group": 1}, {"layer": "Dach", "flags": ["hidden"]}]}
//     ]
//   }
//
// "flags" is a number (the whole flag word) or a list of "hidden", "locked", "wireframe" and numbers (further
// bits). "group" defaults to 1, "index" to the next free one, "count" to the number of states, "reserved" to
// false, a combination's "flags" to 0. A combination that is current is not applied again on loading: the
// layers are as the file says.
//
// Errors name the file, the line and the field: `office.json:14: layers[3].flags: expected a number or a
// list of "hidden"/"locked"/"wireframe"`. Unknown fields are errors too (a typo must not pass silently).
// Indices ("index", "next") go from 1 to MaxAttributeIndex, the counters of "next" up to one more.
#pragma once

#include <Bench/Error.hpp>
#include <Bench/Project.hpp>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace Bench {

// The largest project file the bench reads, and how deep its arrays and objects may nest (a project needs 5).
constexpr std::size_t MaxProjectFileBytes = std::size_t{64} * 1024 * 1024;
constexpr std::size_t MaxProjectDepth = 32;

class ProjectFileError : public Error {
public:
    ProjectFileError(const std::string& source, int line, const std::string& field,
                     const std::string& problem);

    const std::string& Source() const { return source; }
    int Line() const { return line; }                  // from 1; 0 when the file could not be read at all
    const std::string& Field() const { return field; } // "layers[3].flags", or "" for the file as a whole
    const std::string& Problem() const { return problem; }

private:
    std::string source;
    int line;
    std::string field;
    std::string problem;
};

// `sourceName` is what errors call the text ("office.json"). Every error is a ProjectFileError.
Project ParseProject(std::string_view json, const std::string& sourceName);
Project LoadProjectFile(const std::filesystem::path& path);

// Everything the project holds, indices and counters included, so that loading it gives the same project.
std::string ProjectToJson(const Project& project);
// Throws Bench::Error when the file cannot be written.
void SaveProjectFile(const Project& project, const std::filesystem::path& path);

// The sample office project: German layer names, several combinations, one of them current. The same text as
// examples/office.json.
std::string_view SampleProjectJson();
Project SampleProject();

} // namespace Bench
