// The projects that random sessions start from and open, so that a session meets what users' projects hold:
// the sample office project; the same shared, with only some combinations reserved for the user; a few
// layers and combinations whose names differ only in case or blanks from names a user types; thousands of
// layers; and one with no layers and no combinations at all.
#pragma once

#include "TemporaryFolder.hpp"

#include <Bench/Project.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace Validate {

struct ProjectVariant {
    std::string name; // "shared", for a file's name
    Bench::Project project;
    // Also opened in the middle of a session, not only started from: a project file of thousands of layers
    // takes longer to read than the rest of a session's step.
    bool opened = true;
};

std::vector<ProjectVariant> ProjectVariants();

// `layerCount` layers "Ebene 1", ... with a mix of hidden, locked and wireframe layers and groups 1 to 9, and
// `combinationCount` combinations "Kombination 1", ... each storing every layer; the first one current.
Bench::Project LargeProject(UInt32 layerCount, UInt32 combinationCount);

// The variants as project files in a folder of their own, gone with the object.
class ProjectFiles {
public:
    ProjectFiles();
    // What sessions start from; what they open later.
    const std::vector<std::filesystem::path>& Files() const { return files; }
    const std::vector<std::filesystem::path>& Opened() const { return opened; }

private:
    TemporaryFolder folder{"projects"};
    std::vector<std::filesystem::path> files;
    std::vector<std::filesystem::path> opened;
};

} // namespace Validate
