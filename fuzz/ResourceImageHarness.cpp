// The resource image and its records. An input that starts with the image's magic is an image: it parses
// or is refused, a parsed image is written and read back to the same entries, and RS hands out each of its
// records as stored, and the toolkit builds every dialog and palette of it that is not larger than it lays
// out. Any other input is one record of the kind its first byte picks: it parses or is refused, and a parsed
// record is written and read back to the same value.
#include "FuzzCheck.hpp"

#include <DG/Dialog.hpp>
#include <DG/Driver.hpp>
#include <DG/Palette.hpp>
#include <GSRoot/Guid.hpp>
#include <GSRoot/UniString.hpp>
#include <RS/HostSide.hpp>
#include <RS/RS.hpp>
#include <RS/ResourceImage.hpp>
#include <RS/ResourceRecords.hpp>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// Parses a record as `Parse` does, writes the value back with `Write` and requires the same value again.
template <class Parse, class Write>
void CheckRecord(const void* data, std::size_t size, Parse parse, Write write) {
    const auto value = parse(data, size);
    if (!value)
        return;
    const std::vector<std::uint8_t> written = write(*value);
    const auto again = parse(written.data(), written.size());
    Fuzz::Require(again.has_value() && *again == *value, "a parsed record is written back to the same value");
}

void CheckRecordOfKind(std::uint8_t kind, const void* data, std::size_t size) {
    switch (kind % 5) {
    case 0:
        return CheckRecord(data, size, RS::ParseStringListResource, RS::WriteStringListResource);
    case 1:
        return CheckRecord(data, size, RS::ParseAlertResource, RS::WriteAlertResource);
    case 2:
        return CheckRecord(data, size, RS::ParseModuleIdentityResource, RS::WriteModuleIdentityResource);
    case 3:
        return CheckRecord(data, size, RS::ParseDialogResource, RS::WriteDialogResource);
    default:
        return CheckRecord(data, size, RS::ParseIconResource, RS::WriteIconResource);
    }
}

std::uint8_t KindOf(GSResType type) {
    const GSResType kinds[] = {RS::StringListType, RS::AlertType, RS::ModuleIdentityType, RS::DialogType,
                               RS::IconType};
    for (std::uint8_t kind = 0; kind < 5; ++kind)
        if (kinds[kind] == type)
            return kind;
    return 5;
}

// Builds the window of dialog `id` as the module's constructors would, from the record the toolkit gets
// (the first of that type, id and language), and lets it go again.
void BuildWindow(GSResModule module, GSResID id) {
    const void* data = nullptr;
    std::size_t size = 0;
    if (id < 1 || !RSGetResource(module, RS::DialogType, id, ResourceLanguage, &data, &size))
        return;
    const auto dialog = RS::ParseDialogResource(data, size);
    if (!dialog)
        return;
    // A window larger than the toolkit lays out is refused: it then has no id.
    const bool fits =
        dialog->width <= DG::Driver::MaxWindowSide && dialog->height <= DG::Driver::MaxWindowSide;
    const GSResID built = fits ? id : GSResID(0);
    if (dialog->kind == RS::DialogKind::Palette) {
        const DG::Palette palette(module, id, module, GS::Guid("E4A229BD-4A98-4205-B5F5-09DF891811E0"));
        Fuzz::Require(palette.GetId() == built,
                      "the toolkit builds a parsed palette it can lay out, no other");
    } else {
        const DG::ModalDialog modal(module, id, module);
        Fuzz::Require(modal.GetId() == built, "the toolkit builds a parsed dialog it can lay out, no other");
    }
}

// Opens the entries through RS's own interface, looks each record and every string up again and builds
// every window.
void CheckThroughResourceManager(const std::vector<RS::ImageEntry>& entries) {
    std::vector<RSRecord> records;
    records.reserve(entries.size());
    for (const RS::ImageEntry& entry : entries)
        records.push_back({entry.type, entry.id, entry.language,
                           entry.name.empty() ? nullptr : entry.name.c_str(), entry.record.data(),
                           entry.record.size()});
    const GSResModule module = RSOpenResourceRecords(records.data(), records.size());
    Fuzz::Require(module != InvalidResModule, "RS opens the records of a parsed image");
    for (const RS::ImageEntry& entry : entries) {
        const void* data = nullptr;
        std::size_t size = 0;
        const bool found =
            entry.name.empty()
                ? RSGetResource(module, entry.type, entry.id, entry.language, &data, &size)
                : RSGetResourceByName(module, entry.type, entry.name.c_str(), entry.language, &data, &size);
        Fuzz::Require(found && size >= 4, "RS finds every record of the image");
        if (entry.type == RS::DialogType)
            BuildWindow(module, entry.id);
        if (entry.type == RS::StringListType && entry.language == ResourceLanguage && entry.name.empty()) {
            GS::UniString string;
            for (Int32 index = 0; index < 4; ++index)
                RSGetIndString_ParamAdapter(&string, entry.id, index, module);
        }
    }
    RSRemoveModuleImageCache(module);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < sizeof RS::ImageMagic || std::memcmp(data, RS::ImageMagic, sizeof RS::ImageMagic) != 0) {
        if (size > 0)
            CheckRecordOfKind(data[0], data + 1, size - 1);
        return 0;
    }
    const auto entries = RS::ParseResourceImage(data, size);
    if (!entries)
        return 0;
    const std::vector<std::uint8_t> written = RS::WriteResourceImage(*entries);
    const auto again = RS::ParseResourceImage(written.data(), written.size());
    Fuzz::Require(again.has_value() && *again == *entries,
                  "a parsed image is written back to the same entries");
    for (const RS::ImageEntry& entry : *entries)
        if (const std::uint8_t kind = KindOf(entry.type); kind < 5)
            CheckRecordOfKind(kind, entry.record.data(), entry.record.size());
    CheckThroughResourceManager(*entries);
    return 0;
}
