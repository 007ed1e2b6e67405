// The resource image: the blob that the resource compiler writes and that a module carries in its
// ".qmr.resources" section. A small directory (magic, version, entries of type, id, language, name, offset
// and size) followed by the names and the records; docs/resources.md gives the layout byte by byte.
//
// Host side only; the add-on never includes this header. Any thread may call these functions.
#pragma once

#include <GSRoot/Definitions.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace RS {

// One record of an image. `name` is empty for records without a name.
struct ImageEntry {
    GSResType type = 0;
    GSResID id = 0;
    Int32 language = ResourceLanguage;
    std::string name;
    std::vector<std::uint8_t> record; // the whole record, its 32-bit byte count included

    bool operator==(const ImageEntry&) const = default;
};

// The first bytes of every image.
constexpr char ImageMagic[4] = {'Q', 'M', 'R', 'S'};
constexpr UInt16 ImageVersion = 1;

// Lays the entries out as an image, in the order given. Throws std::invalid_argument when two entries share
// type, id, language and name, a name holds a NUL byte, a record's byte count does not match its size, or
// the image would exceed 4 GiB.
std::vector<std::uint8_t> WriteResourceImage(const std::vector<ImageEntry>& entries);

// Reads an image back, checking every offset and size of its directory against `size`, every record's byte
// count against its size, and that no two entries share type, id, language and name. std::nullopt when any
// check fails; never reads outside [data, data + size).
std::optional<std::vector<ImageEntry>> ParseResourceImage(const void* data, std::size_t size);

} // namespace RS
