// Turns a file, or records held in memory, into a parsed resource image.
#pragma once

#include <RS/HostSide.hpp>
#include <RS/RS.hpp>
#include <RS/ResourceImage.hpp>

#include <optional>
#include <string>
#include <vector>

namespace RS {

// The section name under which a module carries its resource image.
constexpr const char* ResourceSectionName = ".qmr.resources";

// The image of a module file (its resource section) or of a bare image file; std::nullopt when the file
// cannot be read, holds no image, or the image is damaged.
std::optional<std::vector<ImageEntry>> LoadImageFile(const std::string& path);

// The image made of records the caller holds, checked by the same rules as an image read from a file.
std::optional<std::vector<ImageEntry>> LoadImageRecords(const RSRecord* records, std::size_t count);

} // namespace RS
