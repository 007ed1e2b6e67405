// Compiles resource sources into the entries of one resource image.
#pragma once

#include <RS/ResourceImage.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace rc {

struct CompiledSources {
    std::vector<RS::ImageEntry> entries;       // in source order
    std::vector<std::filesystem::path> inputs; // the sources and every file they refer to
};

// Throws SourceError at the first fault: a file that cannot be read, text that is not UTF-8, an unknown
// keyword or field, a bad or missing value, an unclosed block, or a resource defined twice (also across
// files).
CompiledSources CompileSources(const std::vector<std::string>& paths);

} // namespace rc
