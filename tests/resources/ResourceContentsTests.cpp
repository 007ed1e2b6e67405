// Every resource of the built module, read back through the resource manager and compared with the texts
// and numbers the add-on's users and its code rely on: byte for byte for the alerts, string lists and the
// identity, field by field for the dialogs, and the icons by their PNG headers.

#include <RS/HostSide.hpp>
#include <RS/RS.hpp>
#include <RS/ResourceRecords.hpp>

#include <GSRoot/UniString.hpp>

#include <TestNames.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The closing NUL is added even for an empty text, which becomes a single 0 byte. That keeps the
// later texts of a record in their places when one of them is empty.
void Append(Bytes& bytes, const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
}

// Puts the length of the body in front as four bytes, lowest first, without counting those four.
// The list holding just "Quillmere" has a body of 9 + 1 = 10 bytes and so starts with 0A 00 00 00.
// As the bytes are put together here and not by the RS writers, a mistake shared by writer and
// parser would still show.
Bytes WithCount(const Bytes& body) {
    const auto count = static_cast<std::uint32_t>(body.size());
    Bytes record;
    record.reserve(4 + body.size());
    // Shifts of 0, 8, 16 and 24 bring the bytes down in turn, and the cast drops everything above
    // the low eight bits.
    for (int shift = 0; shift < 32; shift += 8)
        record.push_back(static_cast<std::uint8_t>(count >> shift));
    record.insert(record.end(), body.begin(), body.end());
    return record;
}

// What a row expects of its record; string lists are also read string by string, as the add-on reads them.
struct Expectation {
    // Runs later, inside the row loop. A failed ASSERT in it leaves only this function, and the
    // test goes on with the row.
    std::function<void(const Bytes& record)> check;
    // Left empty for the other types, which makes the test skip the reading by index.
    std::vector<std::string> strings; // for string lists
};

// The bytes are built before the texts are moved into the result. The lambda keeps its own copy of
// them, because the local is gone by the time the check runs.
Expectation StringList(std::vector<std::string> strings) {
    Bytes body;
    for (const std::string& text : strings) {
        Append(body, text);
    }
    const Bytes expected = WithCount(body);
    return {[expected](const Bytes& record) { EXPECT_EQ(record, expected); }, std::move(strings)};
}

// Two bytes 0xFF, then six texts: the title, the main text, the detail, "OK" and two empty ones
// for the buttons not used. For "Kein Name eingegeben." without detail the body is 2 + 19 + 22 + 1
// + 3 + 1 + 1 = 49 bytes, and 49 is the count in front.
Expectation Alert(const std::string& mainText, const std::string& detailText) {
    Bytes body = {0xFF, 0xFF};
    for (const std::string& text : {std::string("Quillmere - Fehler"), mainText, detailText,
                                    std::string("OK"), std::string(), std::string()}) {
        Append(body, text);
    }
    const Bytes expected = WithCount(body);
    return {[expected](const Bytes& record) { EXPECT_EQ(record, expected); }, {}};
}

// The developer id comes before the local id, both lowest byte first: 0x51D4E3A7 is stored as A7
// E3 D4 51. The count in front is 8 for any pair.
Expectation Identity(std::uint32_t developerId, std::uint32_t localId) {
    Bytes body;
    for (const std::uint32_t value : {developerId, localId}) {
        for (int shift = 0; shift < 32; shift += 8) {
            body.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }
    const Bytes expected = WithCount(body);
    return {[expected](const Bytes& record) { EXPECT_EQ(record, expected); }, {}};
}

// Compares the parsed fields and not the raw bytes, so a difference in layout that the parser
// reads the same way goes unnoticed. The template is captured by value, since the caller passes a
// temporary.
Expectation Dialog(const RS::DialogTemplate& dialog) {
    return {[dialog](const Bytes& record) {
                EXPECT_EQ(RS::ParseDialogResource(record.data(), record.size()), dialog);
            },
            {}};
}

// A PNG of `size` x `size` pixels: the signature, then the IHDR chunk with width and height (big-endian).
Expectation Icon(std::uint32_t size) {
    return {[size](const Bytes& record) {
                const auto png = RS::ParseIconResource(record.data(), record.size());
                ASSERT_TRUE(png);
                // The reads below reach byte 23: 8 bytes of signature, 4 of chunk length, 4 of
                // chunk type, then 4 each for width and height. A shorter record has to stop here.
                ASSERT_GE(png->size(), 24u);
                // Highest byte first, so 00 00 00 20 gives 32. Each byte is widened to an unsigned
                // 32-bit value before the shift, because 0x80 or more moved up by 24 would not fit
                // a signed int.
                const auto bigEndian = [&](std::size_t at) {
                    return (std::uint32_t{(*png)[at]} << 24) | (std::uint32_t{(*png)[at + 1]} << 16) |
                           (std::uint32_t{(*png)[at + 2]} << 8) | std::uint32_t{(*png)[at + 3]};
                };
                // The chunk type stands at bytes 12 to 15, after the signature and the chunk
                // length. Width follows at 16 and height at 20.
                EXPECT_EQ(std::string(png->begin() + 12, png->begin() + 16), "IHDR");
                EXPECT_EQ(bigEndian(16), size);
                EXPECT_EQ(bigEndian(20), size);
            },
            {}};
}

// The empty braces at the end mean that a button carries no extra numbers.
RS::DialogItemTemplate Button(Int16 number, Int16 x, Int16 y, Int16 width, Int16 height, const char* text) {
    return {number, RS::ItemKind::PushButton, x, y, width, height, text, {}};
}

// Both list boxes of the module have no text and carry the same two extra numbers, so they are
// fixed here and not passed in.
RS::DialogItemTemplate ListBox(Int16 number, Int16 x, Int16 y, Int16 width, Int16 height) {
    return {number, RS::ItemKind::SingleSelListBox, x, y, width, height, "", {21, 21}};
}

// After the kind come the flags for horizontal and vertical growth, then the size. The list ends
// at 10 + 200 = 210 and the buttons run from 220 to 240 in a height of 250. The order of the items
// counts, as they are compared as a list.
RS::DialogTemplate Palette31000() {
    return {RS::DialogKind::Palette,
            true,
            true,
            160,
            250,
            "Quillmere",
            {Button(1, 70, 220, 80, 20, "Speichern"), ListBox(2, 0, 10, 160, 200),
             Button(3, 10, 220, 50, 20, "Neu...")}};
}

// Close to the palette but modal, with "Abbrechen" as item 2. The list is therefore item 3 here
// and item 2 in the palette.
RS::DialogTemplate Dialog31001() {
    return {RS::DialogKind::Modal,
            true,
            true,
            170,
            280,
            "Quillmere",
            {Button(1, 90, 250, 70, 20, "Speichern"), Button(2, 10, 250, 70, 20, "Abbrechen"),
             ListBox(3, 0, 10, 160, 230)}};
}

// The one dialog of the three that grows in neither direction. Its edit field starts out empty and
// carries one extra number.
RS::DialogTemplate Dialog31002() {
    return {RS::DialogKind::Modal,
            false,
            false,
            310,
            100,
            "Neue Ebenenkombination",
            {Button(1, 206, 68, 88, 21, "OK"),
             Button(2, 106, 68, 88, 21, "Abbrechen"),
             {3, RS::ItemKind::LeftText, 15, 10, 50, 16, "Name:", {}},
             {4, RS::ItemKind::TextEdit, 15, 30, 280, 23, "", {255}}}};
}

struct Row {
    const char* what;
    GSResType type;
    GSResID id;
    // When set, the lookup goes by type and name and does not use the id.
    const char* name; // looked up by name when set
    Expectation expected;
};

// Ends the text of all three menu entries and is compared character by character like the rest.
const char* const MenuSuffix = "^10001^E3^ES^EE^EI^ED^EL^EW^ET";
// Shared by the alerts 31019 and 31021, which differ just in their detail text.
const char* const SaveFailed = "Unerwarteter Fehler beim Speichern der Ebenenkombination.";

// The same id may appear under different types, as 32500 does for a string list and the module
// identity. The icon id 10001 has two records told apart by name; the row without a name requires
// that the lookup by id gives the 16 pixel one. A "%s" is compared as stored, so it has to be in
// the resource unchanged.
std::vector<Row> Rows() {
    // Becomes a std::string because two character pointers cannot be joined with +.
    const std::string suffix = MenuSuffix;
    return {
        {"add-on name and description", RS::StringListType, 32000, nullptr,
         StringList({"Quillmere", "Ermöglicht das Speichern der aktuellen Ebeneneinstellungen in eine "
                                  "Ebenenkombination.\n\nVersion: %s"})},
        {"menu PALETTE", RS::StringListType, 32500, nullptr, StringList({"Quillmere" + suffix})},
        {"menu SAVE", RS::StringListType, 32501, nullptr,
         StringList({"Speichern in zuletzt verwendete Ebenenkombination" + suffix})},
        {"menu DIALOG", RS::StringListType, 32502, nullptr, StringList({"Quillmere..." + suffix})},
        {"list column header", RS::StringListType, 31031, nullptr, StringList({"Ebenenkombination"})},
        {"alert no last-used combination", RS::AlertType, 31013, nullptr,
         Alert("Es ist nicht möglich in die zuletzt verwendete Ebenenkombination zu speichern.",
               "Es war seit Öffnen des aktuellen Projektes noch keine Ebenenkombination außer 'Individuell' "
               "ausgewählt.")},
        {"alert unexpected error", RS::AlertType, 31014, nullptr,
         Alert("Ein unerwarteter Fehler ist im \"Quillmere\" Add-On aufgetreten.", "")},
        {"alert no name", RS::AlertType, 31015, nullptr, Alert("Kein Name eingegeben.", "")},
        {"alert name exists", RS::AlertType, 31016, nullptr,
         Alert("Eine Ebenenkombination mit diesem Namen existiert bereits.",
               "Bitte wählen Sie einen anderen Namen.")},
        {"alert create failed", RS::AlertType, 31017, nullptr,
         Alert("Unerwarteter Fehler beim Erstellen einer neuen Ebenenkombination.", "Fehler Code: %s")},
        {"alert nothing selected", RS::AlertType, 31018, nullptr,
         Alert("Bitte eine Ebenenkombination auswählen!", "")},
        {"alert selection out of range", RS::AlertType, 31019, nullptr,
         Alert(SaveFailed,
               "Der Index der Auswahl ist größer als die Anzahl der verfügbaren Ebenenkombinationen.")},
        {"alert not reserved", RS::AlertType, 31020, nullptr,
         Alert(
             "Die ausgewählte Ebenenkombination ist nicht in Ihrem Teamwork Arbeitsbereich!",
             "Bitte reservieren Sie zuerst die Ebenenkombination im Teamwork und versuchen Sie es erneut.")},
        {"alert store failed", RS::AlertType, 31021, nullptr, Alert(SaveFailed, "Fehler Code: %s")},
        {"alert not all listed", RS::AlertType, 31022, nullptr,
         Alert("Die Liste zeigt nicht alle Ebenenkombinationen.",
               "Es werden die ersten %s von %s Ebenenkombinationen angezeigt.")},
        {"palette", RS::DialogType, 31000, nullptr, Dialog(Palette31000())},
        {"layer manager dialog", RS::DialogType, 31001, nullptr, Dialog(Dialog31001())},
        {"new combination dialog", RS::DialogType, 31002, nullptr, Dialog(Dialog31002())},
        // The identifiers are fixed for every build of the add-on.
        {"module identity", RS::ModuleIdentityType, 32500, nullptr, Identity(0x51D4E3A7, 0x2C6B9F10)},
        {"icon at 100 %", RS::IconType, 10001, "I10001&96", Icon(16)},
        {"icon at 200 %", RS::IconType, 10001, "I10001&192", Icon(32)},
        {"icon by id: the 100 % one", RS::IconType, 10001, nullptr, Icon(16)},
    };
}

class ModuleResource : public testing::TestWithParam<Row> {
protected:
    void SetUp() override { ASSERT_NE(module, InvalidResModule) << QMR_RESOURCES_MODULE; }
    void TearDown() override {
        if (module != InvalidResModule)
            RSRemoveModuleImageCache(module);
    }
    const GSResModule module = RSOpenResourceFile(QMR_RESOURCES_MODULE);
};

TEST_P(ModuleResource, EveryResourceHoldsWhatTheAddOnShows) {
    const Row& row = GetParam();
    const void* data = nullptr;
    std::size_t size = 0;
    const bool found = row.name
                           ? RSGetResourceByName(module, row.type, row.name, ResourceLanguage, &data, &size)
                           : RSGetResource(module, row.type, row.id, ResourceLanguage, &data, &size);
    ASSERT_TRUE(found);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    row.expected.check(Bytes(bytes, bytes + size));
    for (std::size_t i = 0; i < row.expected.strings.size(); ++i) {
        GS::UniString text;
        ASSERT_TRUE(RSGetIndString_ParamAdapter(&text, row.id, static_cast<Int32>(i + 1), module));
        EXPECT_EQ(text.ToUtf8(), row.expected.strings[i]);
    }
    if (!row.expected.strings.empty()) {
        GS::UniString past;
        const auto pastLast = static_cast<Int32>(row.expected.strings.size() + 1);
        EXPECT_FALSE(RSGetIndString_ParamAdapter(&past, row.id, pastLast, module))
            << "more strings than expected";
    }
}

INSTANTIATE_TEST_SUITE_P(, ModuleResource, testing::ValuesIn(Rows()), TestNames::ByMember<&Row::what>());

} // namespace
