// Turns a file, a loaded module, or records held in memory into a parsed resource image.
#pragma once

#include "Outcome.hpp"

#include <RS/HostSide.hpp>
#include <RS/RS.hpp>
#include <RS/ResourceImage.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace RS {

// Where a module carries its resource image: an ELF module in the section of this name, a Windows module
// as the resource of this name and of type RCDATA (10).
constexpr const char* ResourceSectionName = ".qmr.resources";
constexpr const char16_t* ResourceName = u"QMRRESOURCES";
constexpr std::uint16_t ResourceType = 10;

// The bytes of the image that the file at `path` holds: a module file's (ELF or PE) or a bare image file
// (what the resource compiler writes). Refused, saying why, when the file cannot be read or holds no image.
Outcome<std::vector<std::uint8_t>> ReadImageBytes(const std::string& path);

// The parsed image of such a file; refused, saying why, also when the image is damaged.
Outcome<std::vector<ImageEntry>> LoadImageFile(const std::string& path);

// The parsed image that the loaded module containing the address carries; std::nullopt when the address lies
// in no module, the module carries no image, or the image is damaged.
std::optional<std::vector<ImageEntry>> LoadModuleImage(GSInstance address);

// The image made of records the caller holds, checked by the same rules as an image read from a file.
std::optional<std::vector<ImageEntry>> LoadImageRecords(const RSRecord* records, std::size_t count);

} // namespace RS
