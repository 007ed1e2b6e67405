/*
 * Converts a dialog template and its items to and from the binary record. Writing validates the
 * template first and then emits header, item count and items; parsing reads the same sequence,
 * requires the body to be used up, and applies the same validation to the result. The field order
 * is spelled out once per direction, so a change to one side needs the same change on the other,
 * and a new layout needs a new format version.
 */
#include "ByteReader.hpp"
#include "RecordWriter.hpp"

#include <RS/ResourceRecords.hpp>

#include <set>
#include <stdexcept>

namespace RS {

namespace {

constexpr UInt16 DialogFormatVersion = 1;
constexpr UInt16 GrowsHorizontallyBit = 0x0001;
constexpr UInt16 GrowsVerticallyBit = 0x0002;

bool IsKnownDialogKind(UInt16 kind) {
    return kind == static_cast<UInt16>(DialogKind::Modal) || kind == static_cast<UInt16>(DialogKind::Palette);
}

bool IsKnownItemKind(UInt16 kind) {
    // The range test relies on the item kinds being numbered without gaps; a kind added after
    // TextEdit must become the upper bound here.
    return kind >= static_cast<UInt16>(ItemKind::PushButton) &&
           kind <= static_cast<UInt16>(ItemKind::TextEdit);
}

// The rules the parser enforces beyond the byte layout; the writer refuses what the parser would refuse.
bool HasValidItems(const std::vector<DialogItemTemplate>& items) {
    std::set<Int16> numbers;
    for (const DialogItemTemplate& item : items) {
        // Inserting into the set reports false for a number already seen, which rejects
        // duplicates. Positions are not tested, so x and y may be negative.
        const bool fine = item.number > 0 && IsKnownItemKind(static_cast<UInt16>(item.kind)) &&
                          item.width >= 0 && item.height >= 0 && numbers.insert(item.number).second;
        if (!fine) {
            return false;
        }
    }
    return true;
}

bool IsValidDialog(const DialogTemplate& dialog) {
    return IsKnownDialogKind(static_cast<UInt16>(dialog.kind)) && dialog.width >= 0 && dialog.height >= 0 &&
           HasValidItems(dialog.items);
}

void WriteItem(RecordWriter& writer, const DialogItemTemplate& item) {
    writer.I16(item.number);
    writer.U16(static_cast<UInt16>(item.kind));
    writer.I16(item.x);
    writer.I16(item.y);
    writer.I16(item.width);
    writer.I16(item.height);
    writer.Text(item.text);
    // The count goes before the values because ReadItem needs it to know where the item ends.
    writer.Count16(item.extras.size());
    for (const Int32 extra : item.extras) {
        writer.I32(extra);
    }
}

std::optional<DialogItemTemplate> ReadItem(ByteReader& body) {
    const auto number = body.I16();
    const auto kind = body.U16();
    const auto x = body.I16();
    const auto y = body.I16();
    const auto width = body.I16();
    const auto height = body.I16();
    auto text = body.Text();
    const auto extraCount = body.U16();
    // One test covers all the reads. After a failed read the later ones may still return misplaced
    // values, but the missing field discards them all.
    if (!number || !kind || !x || !y || !width || !height || !text || !extraCount) {
        return std::nullopt;
    }
    // The kind is cast unchecked; ParseDialogResource rejects unknown kinds through IsValidDialog
    // once all items are read.
    DialogItemTemplate item{*number, static_cast<ItemKind>(*kind), *x, *y, *width, *height, std::move(*text),
                            {}};
    // The list grows only as values are actually read, so a count larger than the data ends at the
    // first missing value without a large allocation.
    for (UInt16 i = 0; i < *extraCount; ++i) {
        const auto extra = body.I32();
        if (!extra) {
            return std::nullopt;
        }
        item.extras.push_back(*extra);
    }
    return item;
}

// Everything up to and including the title; the item count follows.
std::optional<DialogTemplate> ReadHeader(ByteReader& body) {
    const auto version = body.U16();
    const auto kind = body.U16();
    const auto flags = body.U16();
    const auto width = body.I16();
    const auto height = body.I16();
    auto title = body.Text();
    if (!version || !kind || !flags || !width || !height || !title) {
        return std::nullopt;
    }
    // Any bit outside the two growth bits rejects the record: flags 0x0003 pass, 0x0004 does not.
    if (*version != DialogFormatVersion || (*flags & ~(GrowsHorizontallyBit | GrowsVerticallyBit)) != 0) {
        return std::nullopt;
    }
    DialogTemplate dialog;
    dialog.kind = static_cast<DialogKind>(*kind);
    dialog.growsHorizontally = (*flags & GrowsHorizontallyBit) != 0;
    dialog.growsVertically = (*flags & GrowsVerticallyBit) != 0;
    dialog.width = *width;
    dialog.height = *height;
    dialog.title = std::move(*title);
    return dialog;
}

} // namespace

std::vector<std::uint8_t> WriteDialogResource(const DialogTemplate& dialog) {
    // Checked before the first byte is written, so a dialog that ParseDialogResource would refuse
    // for its kinds, sizes or item numbers never becomes a record.
    if (!IsValidDialog(dialog)) {
        throw std::invalid_argument("dialog has an unknown kind, a negative size or a bad item number");
    }
    RecordWriter writer;
    writer.U16(DialogFormatVersion);
    writer.U16(static_cast<UInt16>(dialog.kind));
    writer.U16(static_cast<UInt16>((dialog.growsHorizontally ? GrowsHorizontallyBit : 0) |
                                   (dialog.growsVertically ? GrowsVerticallyBit : 0)));
    writer.I16(dialog.width);
    writer.I16(dialog.height);
    writer.Text(dialog.title);
    writer.Count16(dialog.items.size());
    for (const DialogItemTemplate& item : dialog.items) {
        WriteItem(writer, item);
    }
    return writer.Finish();
}

std::optional<DialogTemplate> ParseDialogResource(const void* data, std::size_t size) {
    auto body = OpenRecordBody(data, size);
    if (!body) {
        return std::nullopt;
    }
    auto dialog = ReadHeader(*body);
    // A failed header also yields an empty count, so the single test below covers both, and
    // `dialog` is known to hold a value after it.
    const auto itemCount = dialog ? body->U16() : std::nullopt;
    if (!itemCount) {
        return std::nullopt;
    }
    for (UInt16 i = 0; i < *itemCount; ++i) {
        auto item = ReadItem(*body);
        if (!item) {
            return std::nullopt;
        }
        dialog->items.push_back(std::move(*item));
    }
    // Too small an item count leaves bytes over and fails here; too large a count has already
    // failed in ReadItem.
    if (!body->AtEnd() || !IsValidDialog(*dialog)) {
        return std::nullopt;
    }
    return dialog;
}

} // namespace RS
