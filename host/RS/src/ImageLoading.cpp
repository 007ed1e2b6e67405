#include "ImageLoading.hpp"

#include "ElfSection.hpp"
#include "PeResource.hpp"
#include "Platform.hpp"
#include "ReadOnlyFile.hpp"

#include <cstring>
#include <stdexcept>

namespace RS {

namespace {

bool IsBareImage(const ReadOnlyFile& file) {
    const auto magic = file.ReadAt(0, sizeof ImageMagic);
    return magic && std::memcmp(magic->data(), ImageMagic, sizeof ImageMagic) == 0;
}

} // namespace

Outcome<std::vector<std::uint8_t>> ReadImageBytes(const std::string& path) {
    const auto file = ReadOnlyFile::Open(path);
    if (!file) {
        return Outcome<std::vector<std::uint8_t>>::Refusal(file);
    }
    if (IsElfFile(*file)) {
        return ReadElfSection(*file, ResourceSectionName);
    }
    if (IsPeFile(*file)) {
        return ReadPeResource(*file, ResourceType, ResourceName);
    }
    if (IsBareImage(*file)) {
        auto whole = file->ReadAt(0, file->Size());
        if (!whole) {
            return Outcome<std::vector<std::uint8_t>>::Refusal("it could not be read to its end");
        }
        return std::move(*whole);
    }
    return Outcome<std::vector<std::uint8_t>>::Refusal(
        "neither a module file (ELF or PE) nor a resource image");
}

Outcome<std::vector<ImageEntry>> LoadImageFile(const std::string& path) {
    const auto bytes = ReadImageBytes(path);
    if (!bytes) {
        return Outcome<std::vector<ImageEntry>>::Refusal(bytes);
    }
    auto entries = ParseResourceImage(bytes->data(), bytes->size());
    if (!entries) {
        return Outcome<std::vector<ImageEntry>>::Refusal("its resource image is damaged");
    }
    return std::move(*entries);
}

std::optional<std::vector<ImageEntry>> LoadModuleImage(GSInstance address) {
    const auto bytes = Platform::ModuleResourceImage(address);
    return bytes ? ParseResourceImage(bytes->data(), bytes->size()) : std::nullopt;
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
