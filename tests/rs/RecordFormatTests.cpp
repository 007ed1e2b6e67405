// The record formats: what a writer lays down must be exactly the documented bytes, must read back as it
// was written, and a damaged record must be refused without reading outside it.

#include <RS/ResourceRecords.hpp>

#include <TestNames.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Joins the parts in the order given, with no padding or separators, so the expected bytes below
// read field by field like the format.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Low byte first: 0xFFFF gives FF FF and 250 gives FA 00. The bytes are spelled out by shifting,
// so the expectation depends neither on the machine's byte order nor on the writers under test.
Bytes U16(std::uint16_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
}

// The same order for four bytes: 0x01020304 becomes 04 03 02 01.
Bytes U32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

// Strings carry no length; the zero byte ends them, so an empty string still takes one byte.
Bytes Text(const std::string& text) {
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

// A whole record: the count of the body's bytes, then the body.
Bytes Record(const Bytes& body) {
    // The count leaves out its own four bytes. A body of 2 bytes gives a record of 6, and an empty
    // body gives four zero bytes.
    return Concat({U32(static_cast<std::uint32_t>(body.size())), body});
}

// All eight bytes of the PNG signature; the icon cases below turn on whether a record starts with
// the whole of it.
const Bytes PngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The values are picked to expose mistakes: a negative coordinate, an empty text, a title beyond
// ASCII, the same extra value twice, and item numbers that are not ascending, so a parser that
// sorted or merged anything would not give this back. SampleDialogBytes spells out the same dialog
// by hand, so change both together.
RS::DialogTemplate SampleDialog() {
    RS::DialogTemplate dialog;
    dialog.kind = RS::DialogKind::Palette;
    dialog.growsHorizontally = true;
    dialog.growsVertically = false;
    dialog.width = 160;
    dialog.height = 250;
    dialog.title = "Ebenen – Übersicht";
    dialog.items = {{1, RS::ItemKind::PushButton, -5, 220, 80, 20, "Speichern", {}},
                    {2, RS::ItemKind::SingleSelListBox, 0, 10, 160, 200, "", {21, 21}},
                    {7, RS::ItemKind::TextEdit, 15, 30, 280, 23, "", {255}},
                    {3, RS::ItemKind::LeftText, 15, 10, 50, 16, "Name:", {}}};
    return dialog;
}

Bytes SampleDialogBytes() {
    // The header is version, kind, flags, width, height, title and item count; flags 1 means
    // growing horizontally only. Each item then has its number, kind, four 16-bit values for place
    // and size, its text, and a count of 32-bit extras followed by them. The coordinate -5 is
    // stored as its bit pattern 0xFFFB, bytes FB FF.
    return Record(
        Concat({U16(1), U16(2), U16(1), U16(160), U16(250), Text("Ebenen – Übersicht"), U16(4),
                // item 1
                U16(1), U16(1), U16(static_cast<std::uint16_t>(-5)), U16(220), U16(80), U16(20),
                Text("Speichern"), U16(0),
                // item 2
                U16(2), U16(2), U16(0), U16(10), U16(160), U16(200), Text(""), U16(2), U32(21), U32(21),
                // item 7
                U16(7), U16(4), U16(15), U16(30), U16(280), U16(23), Text(""), U16(1), U32(255),
                // item 3
                U16(3), U16(3), U16(15), U16(10), U16(50), U16(16), Text("Name:"), U16(0)}));
}

// ---------------------------------------------------------------------------------------------------------
// Each format written once to its exact bytes, and read back from them to the same value.

struct LayoutCase {
    // The two functions hide which record type a case deals with, so one test body can serve all
    // the formats.
    const char* name;
    std::function<Bytes()> write;
    Bytes expected;
    // Is given the hand-written bytes, not the writer's output. A writer and a parser sharing the
    // same mistake therefore cannot pass together.
    std::function<bool(const Bytes&)> readsBackEqual;
};

// The lambdas capture by copy because they run long after this function has returned; references
// to its locals would dangle.
std::vector<LayoutCase> LayoutCases() {
    const std::vector<std::string> strings = {"Quillmere", "", "Zeile 1\n\nVersion: %s"};
    // The first field and two buttons keep their defaults. The expected record shows what these
    // are on disk: 0xFFFF, and an empty text for each missing button.
    RS::AlertTemplate alert;
    alert.title = "Quillmere - Fehler";
    alert.mainText = "Ein \"Fehler\"";
    alert.detailText = "Größer";
    alert.button1 = "OK";
    // Four different bytes in the first number reveal a wrong byte order, and the high bit set in
    // the second reveals a sign extension.
    const RS::ModuleIdentity identity{0x01020304, 0xA0B0C0D0};
    // Three arbitrary bytes behind the signature are enough: the record is expected to carry them
    // unchanged although they form no real picture.
    const Bytes png = Concat({PngSignature, {1, 2, 3}});
    return {
        {"string list", [=] { return RS::WriteStringListResource(strings); },
         Record(Concat({Text("Quillmere"), Text(""), Text("Zeile 1\n\nVersion: %s")})),
         [=](const Bytes& b) { return RS::ParseStringListResource(b.data(), b.size()) == strings; }},
        {"empty string list", [] { return RS::WriteStringListResource({}); }, Record({}),
         [](const Bytes& b) {
             // The parser returns an optional. Comparing with an empty list demands a result that
             // holds one, so refusing the record would fail here; an empty list and a damaged
             // record must stay distinguishable.
             return RS::ParseStringListResource(b.data(), b.size()) == std::vector<std::string>{};
         }},
        {"alert", [=] { return RS::WriteAlertResource(alert); },
         Record(Concat({U16(0xFFFF), Text("Quillmere - Fehler"), Text("Ein \"Fehler\""), Text("Größer"),
                        Text("OK"), Text(""), Text("")})),
         [=](const Bytes& b) { return RS::ParseAlertResource(b.data(), b.size()) == alert; }},
        {"module identity", [=] { return RS::WriteModuleIdentityResource(identity); },
         Record(Concat({U32(0x01020304), U32(0xA0B0C0D0)})),
         [=](const Bytes& b) { return RS::ParseModuleIdentityResource(b.data(), b.size()) == identity; }},
        {"dialog", [] { return RS::WriteDialogResource(SampleDialog()); }, SampleDialogBytes(),
         [](const Bytes& b) { return RS::ParseDialogResource(b.data(), b.size()) == SampleDialog(); }},
        {"icon", [=] { return RS::WriteIconResource(png); }, Record(png),
         [=](const Bytes& b) { return RS::ParseIconResource(b.data(), b.size()) == png; }},
    };
}

class RecordFormatLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(RecordFormatLayout, WritesTheDocumentedBytesAndReadsThemBack) {
    const LayoutCase& c = GetParam();
    // Compares byte for byte, so a changed field order or width shows up here even if the matching
    // parser was changed along with the writer.
    EXPECT_EQ(c.write(), c.expected);
    EXPECT_TRUE(c.readsBackEqual(c.expected));
}

INSTANTIATE_TEST_SUITE_P(, RecordFormatLayout, testing::ValuesIn(LayoutCases()),
                         TestNames::ByMember<&LayoutCase::name>());

// The sample dialog covers only one combination of the two flags. Going through all four catches
// flags that are swapped, merged or dropped, since each dialog must come back equal to the one
// written.
TEST(RecordFormat, DialogGrowthFlagsReadBackIndependently) {
    for (const auto& [horizontal, vertical] :
         {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
        RS::DialogTemplate dialog = SampleDialog();
        dialog.growsHorizontally = horizontal;
        dialog.growsVertically = vertical;
        const Bytes bytes = RS::WriteDialogResource(dialog);
        EXPECT_EQ(RS::ParseDialogResource(bytes.data(), bytes.size()), dialog) << horizontal << vertical;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Damaged records: every parser refuses them.

enum class Parser { Strings, Alert, Identity, Dialog, Icon };

// Reduces the five parsers, which return different types, to one question: did it give a value at
// all? That lets the damaged records sit in one table.
bool Parses(Parser parser, const Bytes& bytes) {
    // data() of an empty vector may or may not be null. Choosing null makes the empty case
    // definite: the parsers must cope with a null pointer and size 0.
    const void* data = bytes.empty() ? nullptr : bytes.data();
    switch (parser) {
    case Parser::Strings:
        return RS::ParseStringListResource(data, bytes.size()).has_value();
    case Parser::Alert:
        return RS::ParseAlertResource(data, bytes.size()).has_value();
    case Parser::Identity:
        return RS::ParseModuleIdentityResource(data, bytes.size()).has_value();
    case Parser::Dialog:
        return RS::ParseDialogResource(data, bytes.size()).has_value();
    case Parser::Icon:
        return RS::ParseIconResource(data, bytes.size()).has_value();
    }
    // Reached only by a value outside the enumeration. It would count as a refusal, so a new
    // parser needs its own case above or its damaged records would pass untested.
    return false;
}

// A dialog record with one item whose fields the case chooses.
Bytes DialogWith(std::uint16_t version, std::uint16_t kind, std::uint16_t flags, std::int16_t width,
                 const Bytes& items, std::uint16_t itemCount) {
    // The item count is passed apart from the items so that the two can disagree. A negative width
    // goes in as its bit pattern, -1 as 0xFFFF. The outer count is computed from the body and
    // stays right, so the refusal has to come from the field under test.
    return Record(Concat({U16(version), U16(kind), U16(flags), U16(static_cast<std::uint16_t>(width)),
                          U16(100), Text("T"), U16(itemCount), items}));
}

// One item at 0, 0 and 10 wide, with the text "x". The extras argument includes their count, so
// the default U16(0) means none, and a case can pass a count that its values do not back up.
Bytes Item(std::int16_t number, std::uint16_t kind, std::int16_t height = 20, const Bytes& extras = U16(0)) {
    return Concat({U16(static_cast<std::uint16_t>(number)), U16(kind), U16(0), U16(0), U16(10),
                   U16(static_cast<std::uint16_t>(height)), Text("x"), extras});
}

struct DamagedCase {
    const char* name;
    Parser parser;
    Bytes bytes;
};

// Each record has one thing wrong and is otherwise well formed, so that no second defect hides a
// missing check.
std::vector<DamagedCase> DamagedCases() {
    // All seven fields of an alert, the 16-bit one and six texts. One more byte behind them must
    // be refused, because a parser has to use up the whole body.
    const Bytes goodAlertBody =
        Concat({U16(0xFFFF), Text("t"), Text("m"), Text("d"), Text("1"), Text("2"), Text("3")});
    const Bytes goodDialog = DialogWith(1, 1, 0, 10, Item(1, 1), 1);
    // The body "a" with its NUL has a count of 2, which becomes 3 for 2 bytes. Only the low byte
    // is touched, which is enough while the count neither overflows nor borrows.
    Bytes countTooLarge = Record(Text("a"));
    countTooLarge[0] += 1;
    // Here 3 becomes 2, which leaves the final NUL outside the counted body.
    Bytes countTooSmall = Record(Text("ab"));
    countTooSmall[0] -= 1;
    // The whole body has 30 bytes, 14 for the header with its title and 16 for the item. Dropping
    // one leaves a single byte of the last field, the item's 16-bit count of extras.
    Bytes dialogCut = goodDialog;
    dialogCut.pop_back();
    dialogCut[0] -= 1; // count kept consistent: the cut shows as a missing field, not a count mismatch
    // The UTF-8 rows sit just past what is allowed: C0 AF is "/" in two bytes, ED A0 80 is the
    // first surrogate U+D800, and F4 90 80 80 would be U+110000. The identities have 7 and 9 bytes
    // around the 8 required. Flag value 4 is the first bit beyond the two growth flags. "extras
    // beyond the record" announces three values, 12 bytes, and supplies 4. An item count of 1
    // before two items leaves bytes over, which is refused like a count that is too high.
    return {
        {"no bytes at all", Parser::Strings, {}},
        {"shorter than the count", Parser::Strings, {2, 0, 0}},
        {"count larger than the record", Parser::Strings, countTooLarge},
        {"count smaller than the record", Parser::Strings, countTooSmall},
        {"last string without its NUL", Parser::Strings, Record({'a', 0, 'b'})},
        {"overlong UTF-8", Parser::Strings, Record({0xC0, 0xAF, 0})},
        {"UTF-8 surrogate", Parser::Strings, Record({0xED, 0xA0, 0x80, 0})},
        {"UTF-8 beyond U+10FFFF", Parser::Strings, Record({0xF4, 0x90, 0x80, 0x80, 0})},
        {"UTF-8 sequence cut by the NUL", Parser::Strings, Record({'a', 0xE2, 0x82, 0})},
        {"stray continuation byte", Parser::Strings, Record({0x80, 0})},
        {"alert with five texts", Parser::Alert,
         Record(Concat({U16(0xFFFF), Text("t"), Text("m"), Text("d"), Text("1"), Text("2")}))},
        {"alert with a byte left over", Parser::Alert, Record(Concat({goodAlertBody, {'x'}}))},
        {"alert without its 16-bit field", Parser::Alert, Record({0xFF})},
        {"identity of 7 bytes", Parser::Identity, Record({1, 2, 3, 4, 5, 6, 7})},
        {"identity of 9 bytes", Parser::Identity, Record({1, 2, 3, 4, 5, 6, 7, 8, 9})},
        {"dialog format version 2", Parser::Dialog, DialogWith(2, 1, 0, 10, Item(1, 1), 1)},
        {"dialog kind 3", Parser::Dialog, DialogWith(1, 3, 0, 10, Item(1, 1), 1)},
        {"dialog flag bit 2", Parser::Dialog, DialogWith(1, 1, 4, 10, Item(1, 1), 1)},
        {"dialog negative width", Parser::Dialog, DialogWith(1, 1, 0, -1, Item(1, 1), 1)},
        {"item kind 0", Parser::Dialog, DialogWith(1, 1, 0, 10, Item(1, 0), 1)},
        {"item kind 5", Parser::Dialog, DialogWith(1, 1, 0, 10, Item(1, 5), 1)},
        {"item number 0", Parser::Dialog, DialogWith(1, 1, 0, 10, Item(0, 1), 1)},
        {"item negative height", Parser::Dialog, DialogWith(1, 1, 0, 10, Item(1, 1, -3), 1)},
        {"item number twice", Parser::Dialog, DialogWith(1, 1, 0, 10, Concat({Item(4, 1), Item(4, 2)}), 2)},
        {"item count beyond the items", Parser::Dialog, DialogWith(1, 1, 0, 10, Item(1, 1), 2)},
        {"item count short of the items", Parser::Dialog,
         DialogWith(1, 1, 0, 10, Concat({Item(1, 1), Item(2, 1)}), 1)},
        {"extras beyond the record", Parser::Dialog,
         DialogWith(1, 1, 0, 10, Item(1, 2, 20, Concat({U16(3), U32(21)})), 1)},
        {"dialog cut inside its last field", Parser::Dialog, dialogCut},
        {"icon without PNG signature", Parser::Icon, Record({'G', 'I', 'F', '8', '9', 'a', 0, 0})},
        {"icon with a partial signature", Parser::Icon, Record({0x89, 'P', 'N', 'G'})},
    };
}

TEST(RecordFormat, RefusesDamagedRecords) {
    for (const DamagedCase& c : DamagedCases()) {
        // The cases share one test, so the name is added to the message to tell which record was
        // accepted.
        EXPECT_FALSE(Parses(c.parser, c.bytes)) << c.name;
    }
}

TEST(RecordFormat, RefusesEveryTruncationOfAGoodRecord) {
    // Each cut keeps the count consistent, so only the parsers' own field checks can catch it.
    const std::vector<std::pair<Parser, Bytes>> goodRecords = {{Parser::Dialog, SampleDialogBytes()},
                                                               {Parser::Alert, RS::WriteAlertResource({})}};
    for (const auto& [parser, good] : goodRecords) {
        // Stops while one byte of the body is left. The alert's body has 8 bytes, so cuts of 1 to
        // 7 are tried.
        for (std::size_t cut = 1; cut < good.size() - 4; ++cut) {
            Bytes shorter(good.begin(), good.end() - static_cast<std::ptrdiff_t>(cut));
            const auto count = static_cast<std::uint32_t>(shorter.size() - 4);
            // Rewrites the count at the front for the shortened body. Without this, the mismatch
            // alone would get each record refused and the field checks would go unexercised.
            std::copy_n(U32(count).begin(), 4, shorter.begin());
            EXPECT_FALSE(Parses(parser, shorter)) << "cut " << cut;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Writers refuse what they cannot write faithfully.

TEST(RecordFormat, WritersRefuseValuesTheFormatCannotHold) {
    RS::AlertTemplate nulInText;
    // The length is given because a string built from the literal alone would end at the NUL and
    // contain nothing to refuse.
    nulInText.mainText = std::string("a\0b", 3);
    RS::DialogTemplate twiceNumbered = SampleDialog();
    twiceNumbered.items[1].number = twiceNumbered.items[0].number;
    RS::DialogTemplate negativeSize = SampleDialog();
    negativeSize.height = -1;
    RS::DialogTemplate unknownKind = SampleDialog();
    // The cast produces a kind no enumerator has; the sample shows the kinds in use to be 1 to 4.
    // The writer must refuse it, as the parser would not read it back.
    unknownKind.items[0].kind = static_cast<RS::ItemKind>(9);
    RS::DialogTemplate tooManyItems = SampleDialog();
    // A 16-bit count ends at 65535; 70000 would be cut to 4464 and give a record that contradicts
    // itself.
    tooManyItems.items.resize(70000);
    for (std::size_t i = 0; i < tooManyItems.items.size(); ++i) {
        // The remainder keeps the numbers between 1 and 32000. Counting straight on would pass
        // 32767 and turn negative in the cast.
        tooManyItems.items[i].number = static_cast<Int16>(1 + i % 32000);
    }
    // Each call is wrapped in a function so that it runs inside EXPECT_THROW below. Capturing by
    // reference is enough, as the list does not outlive the dialogs and the alert.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"NUL inside a string", [] { RS::WriteStringListResource({std::string("a\0b", 3)}); }},
        {"invalid UTF-8", [] { RS::WriteStringListResource({"\xC3"}); }},
        {"NUL inside an alert text", [&] { RS::WriteAlertResource(nulInText); }},
        {"item number twice", [&] { RS::WriteDialogResource(twiceNumbered); }},
        {"negative dialog height", [&] { RS::WriteDialogResource(negativeSize); }},
        {"unknown item kind", [&] { RS::WriteDialogResource(unknownKind); }},
        {"more items than a 16-bit count", [&] { RS::WriteDialogResource(tooManyItems); }},
        {"icon that is not a PNG",
         [] {
             RS::WriteIconResource({'G', 'I', 'F'});
         }},
    };
    for (const auto& [name, write] : cases) {
        // The type matters as well: any exception not derived from std::invalid_argument fails the
        // case.
        EXPECT_THROW(write(), std::invalid_argument) << name;
    }
}

TEST(RecordFormat, Utf8Validation) {
    // Valid and invalid sequences are paired near the limits. F4 8F BF BF is the last code point
    // allowed, and ED BF BF is the last surrogate, U+DFFF. C3 alone lacks its second byte, and in
    // C3 28 the second byte is not of the form 80 to BF. E0 80 AF stretches "/" to three bytes,
    // which must be refused although its bit pattern is regular.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", true},
        {"Ebenenkombination", true},
        {"Größer Öffnen außer", true},
        {"\xE2\x82\xAC", true},          // €
        {"\xF0\x9F\x98\x80", true},      // U+1F600
        {"\xF4\x8F\xBF\xBF", true},      // U+10FFFF
        {"\xC3", false},                 // cut
        {"\xC3\x28", false},             // bad continuation
        {"\xE0\x80\xAF", false},         // overlong
        {"\xED\xBF\xBF", false},         // surrogate
        {"\xF8\x88\x80\x80\x80", false}, // five-byte form
        {"\xFF", false},
    };
    for (const auto& [text, valid] : cases) {
        // PrintToString escapes bytes that are no readable text, so a failing invalid case can
        // still be recognised in the output.
        EXPECT_EQ(RS::IsValidUtf8(text), valid) << testing::PrintToString(text);
    }
}

} // namespace
