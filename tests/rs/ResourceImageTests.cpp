// The resource image: its directory must describe exactly what it holds, and any damage to it (cut, lying
// offsets and sizes, duplicates) must be refused without reading outside the image.

#include <RS/ResourceImage.hpp>
#include <RS/ResourceRecords.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The header holds the magic, the version at byte 4, a reserved field at 6, the entry count at 8
// and the total size at 12. The directory follows directly.
constexpr std::size_t HeaderSize = 16;
// An entry holds the type tag at 0, the id at 4, a reserved field at 6, then four 32-bit fields
// from byte 8 on.
constexpr std::size_t EntrySize = 24;

// The damage rows address these entries by index, so their order matters. Entries 2 and 3 differ
// only in name, entries 0 and 4 in language and content, which shows that both belong to the key.
// The first record is 22 bytes long (a count of 4, then 10 and 8 bytes of text), so the next one
// needs padding to be aligned.
std::vector<RS::ImageEntry> SampleEntries() {
    // The signature and one more byte: enough for the icon writer, though not a complete picture.
    const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 7};
    return {
        {RS::StringListType, 32000, 1033, "", RS::WriteStringListResource({"Quillmere", "Größe"})},
        {RS::AlertType, 31013, 1033, "", RS::WriteAlertResource({})},
        {RS::IconType, 10001, 1033, "I10001&96", RS::WriteIconResource(png)},
        {RS::IconType, 10001, 1033, "I10001&192", RS::WriteIconResource(png)},
        {RS::StringListType, 32000, 1031, "", RS::WriteStringListResource({"anders"})},
    };
}

// Does not check the range: at + 3 must lie inside the vector.
std::uint32_t LoadU32(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// Overwrites four bytes in place, lowest first, and leaves the size of the vector alone.
void StoreU32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// Field offsets inside directory entry `index`.
std::size_t EntryField(std::size_t index, std::size_t field) {
    // The name offset of entry 2 is at 16 + 24 * 2 + 12 = 76.
    return HeaderSize + EntrySize * index + field;
}
constexpr std::size_t LanguageField = 8;
constexpr std::size_t NameField = 12;
// Record and name offsets both count from the start of the image, not from the end of the
// directory.
constexpr std::size_t OffsetField = 16;
constexpr std::size_t SizeField = 20;

TEST(ResourceImage, ReadsBackWhatWasWritten) {
    const Bytes image = RS::WriteResourceImage(SampleEntries());
    EXPECT_EQ(RS::ParseResourceImage(image.data(), image.size()), SampleEntries());

    const Bytes empty = RS::WriteResourceImage({});
    EXPECT_EQ(empty.size(), HeaderSize);
    // An image without entries is valid. The comparison tells an empty list from a refusal, which
    // would be an empty optional.
    EXPECT_EQ(RS::ParseResourceImage(empty.data(), empty.size()), std::vector<RS::ImageEntry>{});
}

// Checks the bytes without the parser, so an error shared by writer and parser can't hide. In the
// first entry, 00 7D is 0x7D00, the id 32000, and 09 04 is 0x0409, the language 1033.
TEST(ResourceImage, HeaderAndDirectoryAreLaidOutAsDocumented) {
    const Bytes image = RS::WriteResourceImage(SampleEntries());
    EXPECT_EQ(Bytes(image.begin(), image.begin() + 8), (Bytes{'Q', 'M', 'R', 'S', 1, 0, 0, 0}));
    EXPECT_EQ(LoadU32(image, 8), SampleEntries().size());
    EXPECT_EQ(LoadU32(image, 12), image.size());
    // The tag reads as its characters, the id and language as little-endian numbers.
    EXPECT_EQ(Bytes(image.begin() + 16, image.begin() + 28),
              (Bytes{'S', 'T', 'R', 'S', 0x00, 0x7D, 0, 0, 0x09, 0x04, 0, 0}));
    // An entry without a name has all bits set here in place of an offset.
    EXPECT_EQ(LoadU32(image, EntryField(0, NameField)), 0xFFFFFFFF);
    const std::uint32_t nameAt = LoadU32(image, EntryField(2, NameField));
    EXPECT_STREQ(reinterpret_cast<const char*>(image.data() + nameAt), "I10001&96");
    for (std::size_t i = 0; i < SampleEntries().size(); ++i) {
        const std::uint32_t offset = LoadU32(image, EntryField(i, OffsetField));
        EXPECT_EQ(offset % 4, 0u) << "record " << i << " is not aligned";
        // The stored size includes the record's own 4-byte count, so the slice equals the whole
        // record and leaves out any padding behind it.
        EXPECT_EQ(
            Bytes(image.begin() + offset, image.begin() + offset + LoadU32(image, EntryField(i, SizeField))),
            SampleEntries()[i].record);
    }
}

TEST(ResourceImage, WriterRefusesInconsistentEntries) {
    std::vector<RS::ImageEntry> duplicate = SampleEntries();
    // Entry 2 is an icon with a name, so the copy repeats type, id, language and name.
    duplicate.push_back(duplicate[2]);
    std::vector<RS::ImageEntry> badCount = SampleEntries();
    // One byte more than the record's own count announces.
    badCount[1].record.push_back(0);
    std::vector<RS::ImageEntry> tooShort = SampleEntries();
    // Two bytes can't even hold the 4-byte count.
    tooShort[0].record = {0, 0};
    std::vector<RS::ImageEntry> nulInName = SampleEntries();
    // The length of 3 keeps the NUL in the name. Names end at their first NUL in the image, so
    // this one would read back as "I1".
    nulInName[2].name = std::string("I1\0", 3);
    for (const auto& entries : {duplicate, badCount, tooShort, nulInName}) {
        EXPECT_THROW(RS::WriteResourceImage(entries), std::invalid_argument);
    }
}

struct Damage {
    const char* name;
    std::function<void(Bytes&)> apply;
};

// Each function edits a good image of the sample entries in place. Where a row moves an offset or
// size, the other fields keep their values, so the check for that one field has to catch it.
// Offset 4 for a name lies inside the image but in front of the space where names may stand.
std::vector<Damage> Damages() {
    return {
        {"wrong magic", [](Bytes& b) { b[0] = 'X'; }},
        {"version 2", [](Bytes& b) { b[4] = 2; }},
        {"reserved header field set", [](Bytes& b) { b[6] = 1; }},
        {"more entries than the directory holds", [](Bytes& b) { StoreU32(b, 8, LoadU32(b, 8) + 1); }},
        {"entry count near 2^32", [](Bytes& b) { StoreU32(b, 8, 0xFFFFFFFF); }},
        {"total size larger than the image", [](Bytes& b) { StoreU32(b, 12, LoadU32(b, 12) + 4); }},
        {"image longer than its total size", [](Bytes& b) { b.insert(b.end(), 4, 0); }},
        {"reserved entry field set", [](Bytes& b) { b[EntryField(1, 6)] = 1; }},
        {"name offset past the end",
         [](Bytes& b) { StoreU32(b, EntryField(2, NameField), static_cast<std::uint32_t>(b.size())); }},
        {"name offset inside the directory", [](Bytes& b) { StoreU32(b, EntryField(2, NameField), 4); }},
        {"name without its NUL",
         [](Bytes& b) {
             // A name in a byte appended behind the records, with the image's size kept right.
             b.push_back('x');
             // The total size is corrected first, then the name is pointed at the last byte, so
             // the missing NUL is the only thing wrong.
             StoreU32(b, 12, static_cast<std::uint32_t>(b.size()));
             StoreU32(b, EntryField(2, NameField), static_cast<std::uint32_t>(b.size() - 1));
         }},
        {"record offset past the end",
         [](Bytes& b) { StoreU32(b, EntryField(0, OffsetField), static_cast<std::uint32_t>(b.size())); }},
        {"record offset inside the directory", [](Bytes& b) { StoreU32(b, EntryField(0, OffsetField), 0); }},
        {"record size past the end",
         [](Bytes& b) { StoreU32(b, EntryField(4, SizeField), LoadU32(b, EntryField(4, SizeField)) + 4); }},
        {"record offset and size wrap around",
         [](Bytes& b) {
             // In 32 bits 0xFFFFFFF0 + 0x20 gives 0x10, a small end that would pass a check on the
             // sum alone.
             StoreU32(b, EntryField(0, OffsetField), 0xFFFFFFF0);
             StoreU32(b, EntryField(0, SizeField), 0x20);
         }},
        {"record size disagrees with its count",
         [](Bytes& b) { StoreU32(b, EntryField(1, SizeField), LoadU32(b, EntryField(1, SizeField)) - 1); }},
        {"record smaller than its count field", [](Bytes& b) { StoreU32(b, EntryField(1, SizeField), 2); }},
        {"two entries with the same key",
         [](Bytes& b) {
             // Entry 4 differs from entry 0 in its language only.
             StoreU32(b, EntryField(4, LanguageField), 1033);
         }},
        {"two icons with the same name",
         [](Bytes& b) { StoreU32(b, EntryField(3, NameField), LoadU32(b, EntryField(2, NameField))); }},
    };
}

TEST(ResourceImage, RefusesDamagedImages) {
    const Bytes good = RS::WriteResourceImage(SampleEntries());
    for (const Damage& damage : Damages()) {
        Bytes image = good;
        damage.apply(image);
        EXPECT_FALSE(RS::ParseResourceImage(image.data(), image.size())) << damage.name;
    }
    // Null with size 0 must be refused before the header is read.
    EXPECT_FALSE(RS::ParseResourceImage(nullptr, 0));
}

// A cut behind the header leaves a total size larger than the image; a shorter one leaves no full
// header.
TEST(ResourceImage, RefusesEveryTruncation) {
    const Bytes good = RS::WriteResourceImage(SampleEntries());
    for (std::size_t size = 0; size < good.size(); ++size) {
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(RS::ParseResourceImage(cut.data(), cut.size())) << "cut to " << size;
    }
}

// Whatever one flipped bit does, reading stays inside the image (the sanitizers watch this); an image
// that still parses must describe records that lie inside it.
TEST(ResourceImage, SurvivesEverySingleBitFlip) {
    const Bytes good = RS::WriteResourceImage(SampleEntries());
    for (std::size_t at = 0; at < good.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            // Starts from the good image again, so exactly one bit differs in each round.
            Bytes image = good;
            image[at] = static_cast<std::uint8_t>(image[at] ^ (1u << bit));
            const auto entries = RS::ParseResourceImage(image.data(), image.size());
            // Both results are allowed. A flip inside a text or an id can leave a well-formed
            // image, so only what was accepted is examined.
            if (entries) {
                for (const RS::ImageEntry& entry : *entries) {
                    // Has to come before the next check, which reads four bytes and subtracts 4
                    // from the size; with a smaller record the subtraction would wrap.
                    ASSERT_GE(entry.record.size(), 4u);
                    ASSERT_EQ(LoadU32(entry.record, 0), entry.record.size() - 4);
                }
            }
        }
    }
}

} // namespace
