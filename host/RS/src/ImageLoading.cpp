/*
 * Obtains image bytes from an ELF section, a bare image file or caller-supplied records, and
 * passes them to ParseResourceImage. Whatever the source, the caller receives parsed entries that
 * own their data, or std::nullopt.
 */
#include "ImageLoading.hpp"

#include "ElfSection.hpp"
#include "ReadOnlyFile.hpp"

#include <cstring>
#include <stdexcept>

namespace RS {

namespace {

bool IsBareImage(const ReadOnlyFile& file) {
    const auto magic = file.ReadAt(0, sizeof ImageMagic);
    return magic && std::memcmp(magic->data(), ImageMagic, sizeof ImageMagic) == 0;
}

std::optional<std::vector<std::uint8_t>> ReadImageBytes(const ReadOnlyFile& file) {
    // An ELF file is settled here: if its resource section is absent, the bare image test is not
    // tried.
    if (IsElfFile(file)) {
        return ReadElfSection(file, ResourceSectionName);
    }
    if (IsBareImage(file)) {
        return file.ReadAt(0, file.Size());
    }
    return std::nullopt;
}

} // namespace

std::optional<std::vector<ImageEntry>> LoadImageFile(const std::string& path) {
    const auto file = ReadOnlyFile::Open(path);
    if (!file) {
        return std::nullopt;
    }
    const auto bytes = ReadImageBytes(*file);
    if (!bytes) {
        return std::nullopt;
    }
    return ParseResourceImage(bytes->data(), bytes->size());
}

std::optional<std::vector<ImageEntry>> LoadImageRecords(const RSRecord* records, std::size_t count) {
    // A null pointer with a count of 0 is accepted and yields an empty list of entries, not
    // std::nullopt.
    if (records == nullptr && count != 0) {
        return std::nullopt;
    }
    std::vector<ImageEntry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        const RSRecord& record = records[i];
        if (record.data == nullptr) {
            return std::nullopt;
        }
        const auto* bytes = static_cast<const std::uint8_t*>(record.data);
        // The record bytes are copied, and a null name becomes the empty name that marks an
        // unnamed entry.
        entries.push_back({record.type, record.id, record.language, record.name ? record.name : "",
                           std::vector<std::uint8_t>(bytes, bytes + record.size)});
    }
    // Laying the records out as an image and reading it back applies exactly the rules a file must obey.
    try {
        const std::vector<std::uint8_t> image = WriteResourceImage(entries);
        return ParseResourceImage(image.data(), image.size());
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

} // namespace RS
