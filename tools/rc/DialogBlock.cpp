/*
 * Turns a `dialog` block into a dialog record. The header line supplies id, kind, title, size and
 * growth, and each body line becomes one item, kept in source order. The helpers consume tokens
 * from a StatementReader from left to right, so the order of the calls is the order of the fields
 * in the source. The first field that does not fit ends the compilation with a SourceError.
 */
#include "Blocks.hpp"

#include "ResourceId.hpp"

#include <RS/ResourceRecords.hpp>

#include <limits>
#include <map>
#include <utility>

namespace rc {

namespace {

// Numbers are checked against these limits before they are narrowed, so the casts to Int16 below
// cannot change a value.
constexpr std::int64_t MinCoordinate = std::numeric_limits<Int16>::min();
constexpr std::int64_t MaxCoordinate = std::numeric_limits<Int16>::max();

RS::DialogKind ReadDialogKind(StatementReader& reader) {
    const std::string kind = reader.Word("the dialog kind (modal or palette)");
    if (kind == "modal") {
        return RS::DialogKind::Modal;
    }
    if (kind == "palette") {
        return RS::DialogKind::Palette;
    }
    reader.Fail("unknown dialog kind '" + kind + "' (expected modal or palette)");
}

RS::ItemKind ReadItemKind(StatementReader& reader) {
    static const std::map<std::string, RS::ItemKind, std::less<>> kinds = {
        {"button", RS::ItemKind::PushButton},
        {"listbox", RS::ItemKind::SingleSelListBox},
        {"text", RS::ItemKind::LeftText},
        {"edit", RS::ItemKind::TextEdit},
    };
    const std::string kind = reader.Word("the item kind (button, listbox, text or edit)");
    const auto found = kinds.find(kind);
    if (found == kinds.end()) {
        reader.Fail("unknown item kind '" + kind + "' (expected button, listbox, text or edit)");
    }
    return found->second;
}

// "grow none|horizontal|vertical|both"; no grow clause means a dialog of fixed size.
std::pair<bool, bool> ReadGrowth(StatementReader& reader) {
    // The clause is optional: on a mismatch TakeWord consumes nothing, so any other word stays
    // unread and ExpectEnd in CompileDialog reports it.
    if (!reader.TakeWord("grow")) {
        return {false, false};
    }
    const std::string growth = reader.Word("the growth (none, horizontal, vertical or both)");
    if (growth == "none") {
        return {false, false};
    }
    if (growth == "horizontal") {
        return {true, false};
    }
    if (growth == "vertical") {
        return {false, true};
    }
    if (growth == "both") {
        return {true, true};
    }
    reader.Fail("unknown growth '" + growth + "' (expected none, horizontal, vertical or both)");
}

Int16 ReadCoordinate(StatementReader& reader, std::string_view what) {
    return static_cast<Int16>(reader.Number(what, MinCoordinate, MaxCoordinate));
}

// Unlike a coordinate, an extent may not be negative: -5 is accepted as x but fails as width.
Int16 ReadExtent(StatementReader& reader, std::string_view what) {
    return static_cast<Int16>(reader.Number(what, 0, MaxCoordinate));
}

// For example, `item 1 button 10 20 80 24 "OK"` gives item 1, a push button at x 10 and y 20, 80
// wide and 24 high, with the text OK.
RS::DialogItemTemplate ReadItem(StatementReader& line) {
    if (!line.TakeWord("item")) {
        line.Fail("expected an 'item' line or 'end' in a dialog");
    }
    RS::DialogItemTemplate item;
    item.number = static_cast<Int16>(line.Number("item number", 1, MaxCoordinate));
    item.kind = ReadItemKind(line);
    item.x = ReadCoordinate(line, "x");
    item.y = ReadCoordinate(line, "y");
    item.width = ReadExtent(line, "width");
    item.height = ReadExtent(line, "height");
    // The text may be left out. Being quoted, it cannot be confused with the word `extra`.
    if (line.NextIsString()) {
        item.text = line.String("the item text");
    }
    if (line.TakeWord("extra")) {
        // Takes the rest of the line, so `extra` has to be the last clause; `extra 5 -1` stores 5
        // and -1.
        while (!line.AtEnd()) {
            item.extras.push_back(static_cast<Int32>(line.Number(
                "extra value", std::numeric_limits<Int32>::min(), std::numeric_limits<Int32>::max())));
        }
        if (item.extras.empty()) {
            line.Fail("missing extra value after 'extra'");
        }
    }
    line.ExpectEnd();
    return item;
}

} // namespace

CompiledResource CompileDialog(const Block& block, const BlockContext& context) {
    StatementReader header(block.header, context.file);
    header.Word("dialog");
    RS::DialogTemplate dialog;
    const GSResID id = ReadResourceId(header);
    dialog.kind = ReadDialogKind(header);
    dialog.title = header.String("the dialog title");
    if (!header.TakeWord("size")) {
        header.Fail("missing 'size' after the dialog title");
    }
    dialog.width = ReadExtent(header, "dialog width");
    dialog.height = ReadExtent(header, "dialog height");
    // The pair holds horizontal first, then vertical: `grow vertical` arrives as false, true.
    std::tie(dialog.growsHorizontally, dialog.growsVertically) = ReadGrowth(header);
    header.ExpectEnd();

    // Item number to the line that first used it. Numbers may have gaps and come in any order, but
    // may not repeat.
    std::map<Int16, int> itemLines;
    for (const Statement& statement : block.body) {
        StatementReader line(statement, context.file);
        RS::DialogItemTemplate item = ReadItem(line);
        // On a repeated number emplace keeps the old entry, so `previous` still holds the first
        // line for the message.
        const auto [previous, added] = itemLines.emplace(item.number, statement.line);
        if (!added) {
            line.Fail("item " + std::to_string(item.number) + " appears twice (first at line " +
                      std::to_string(previous->second) + ")");
        }
        dialog.items.push_back(std::move(item));
    }
    return {{RS::DialogType, id, ResourceLanguage, "", RS::WriteDialogResource(dialog)}, block.header.line};
}

} // namespace rc
