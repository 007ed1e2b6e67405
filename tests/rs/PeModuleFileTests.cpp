// Copies of the Windows test module (a PE32+ DLL) damaged in every way that matters: each is refused, and
// the refusal says what is wrong. Registered where modules are PE files.

#include "ModuleFileSupport.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

using namespace ModuleFiles;

// Where the parts that matter lie in the test module's file.
struct PeLayout {
    // The four signature bytes sit just before this offset, which is why the case without a
    // signature changes the byte at coff - 4.
    std::size_t coff;             // the COFF header, behind "PE\0\0"
    std::size_t optional;         // the optional header
    std::size_t sections;         // the section table
    std::size_t resourceEntry;    // the data directory entry of the resources
    std::size_t resources;        // the resource directory in the file
    std::size_t typeEntry;        // the resource type RCDATA in the directory's first table
    std::size_t nameString;       // the resource's name: its length, then UTF-16
    std::size_t dataEntry;        // the resource's data entry
    std::size_t image, imageSize; // the resource image itself
};

// Walks the undamaged module's headers and resource tables once, so that each damage can aim at an
// exact field. The layout starts all zero, and a zero left behind means a part was not found. That
// is checked with EXPECT rather than ASSERT, because GoogleTest's ASSERT macros cannot be used in
// a function that returns a value.
PeLayout Locate(const Bytes& module, const Bytes& image) {
    PeLayout layout{};
    // The four bytes at 0x3C of the DOS header give the file offset of the PE signature, and the
    // extra 4 steps over it.
    layout.coff = Load(module, 0x3C, 4) + 4;
    layout.optional = layout.coff + 20;
    // The optional header's size is read from the COFF header, since the section table starts
    // right behind it, wherever that is.
    layout.sections = layout.optional + Load(module, layout.coff + 16, 2);
    // In a PE32+ optional header the data directories begin at byte 112. Each is 8 bytes, an
    // address and a size, and the resources are entry 2, hence 16 more.
    layout.resourceEntry = layout.optional + 112 + 16;
    const std::uint64_t resourceAddress = Load(module, layout.resourceEntry, 4);
    for (std::size_t i = 0; i < Load(module, layout.coff + 2, 2); ++i) {
        const std::size_t section = layout.sections + 40 * i;
        const std::uint64_t address = Load(module, section + 12, 4);
        // Translates a load address into a file offset. A directory at 0x5010, in a section loaded
        // at 0x5000 whose bytes start at 0x3000 in the file, lies at 0x3010. The range uses the
        // section's size in the file, so a hit has bytes behind it.
        if (resourceAddress >= address && resourceAddress < address + Load(module, section + 16, 4)) {
            layout.resources = Load(module, section + 20, 4) + (resourceAddress - address);
        }
    }
    EXPECT_NE(layout.resources, 0u) << "no section holds the resources";
    // The directory's tables: an entry is 8 bytes, its second word the next table's offset (high bit set).
    const auto next = [&](std::size_t entry) {
        // Offsets count from the start of the resource directory, not from the file or the current
        // table. 0x80000018 leads to resources + 0x18; a data entry's offset has the high bit
        // clear, and the mask leaves it alone.
        return layout.resources + (Load(module, entry + 4, 4) & 0x7FFFFFFF);
    };
    // A table's header is 16 bytes and its entries follow. The count at +14 covers entries with
    // numeric ids only, and named ones would come first, so the loop relies on the module having
    // no named resource types.
    const std::size_t types = layout.resources + 16;
    for (std::size_t i = 0; i < Load(module, layout.resources + 14, 2); ++i) {
        if (Load(module, types + 8 * i, 4) == 10)
            layout.typeEntry = types + 8 * i;
    }
    EXPECT_NE(layout.typeEntry, 0u) << "no resource of type RCDATA";
    // Takes the first entry of the name table, so the resource sought has to be the first one of
    // its type.
    const std::size_t nameEntry = next(layout.typeEntry) + 16;
    layout.nameString = layout.resources + (Load(module, nameEntry, 4) & 0x7FFFFFFF);
    // Two more steps down: from the name to its language table, then through that table's first
    // entry to the data entry, which holds the address and size of the image.
    layout.dataEntry = next(next(nameEntry) + 16);
    layout.image = ImageOffset(module, image);
    layout.imageSize = image.size();
    return layout;
}

struct PeDamage {
    const char* name;
    // Receives a private copy and offsets measured on the whole module. It may shorten the copy,
    // so the offsets are only good until then.
    std::function<void(Bytes&, const PeLayout&)> apply;
    const char* what; // what the refusal says
};

// A row is shown by its name.
void PrintTo(const PeDamage& row, std::ostream* out) {
    *out << row.name;
}

class PeRefusalSays : public testing::TestWithParam<PeDamage> {
protected:
    Bytes module = ReadFile(RS_TEST_MODULE);
    // Computed from the member above, so the two must stay in this order: members are initialised
    // in the order of declaration.
    PeLayout layout = Locate(module, ReadFile(RS_TEST_IMAGE));
};

// The row's name serves as test name and as file name. It must therefore be unique and made of
// letters, digits and underscores.
TEST_P(PeRefusalSays, WhatIsWrong) {
    Bytes copy = module;
    GetParam().apply(copy, layout);
    ExpectRefusal(WriteTempFile(std::string(GetParam().name) + ".dll", copy), GetParam().what);
}

// The control for all the rows: an unchanged copy goes through the same temporary file and is
// accepted, so a refusal in the other tests comes from the damage and not from the copying.
TEST_F(PeRefusalSays, NothingWhenTheCopyIsWhole) {
    EXPECT_EQ(Refusal(WriteTempFile("whole.dll", module)), "");
}

// Each row makes one change and leaves the rest valid, so the message can be traced to it. The
// sizes near 2^32 aim at sums: in 32 bits, address + 0xFFFFFFFF wraps to address - 1 and would
// look harmless. 0x10B is the PE32 magic, and 0xFFFF sections of 40 bytes would need 2621400 bytes
// of table. The resource's name starts 2 bytes into its string, behind the length. Flipping with
// 0xFF changes the image's first byte whatever its value.
INSTANTIATE_TEST_SUITE_P(
    ModuleFile, PeRefusalSays,
    testing::Values(
        PeDamage{"cut_to_10_bytes", [](Bytes& b, const PeLayout&) { b.resize(10); },
                 "its DOS header is incomplete"},
        PeDamage{"cut_inside_the_PE_header", [](Bytes& b, const PeLayout& l) { b.resize(l.coff + 8); },
                 "its PE header lies outside the file"},
        PeDamage{"cut_inside_the_section_table",
                 [](Bytes& b, const PeLayout& l) { b.resize(l.sections + 20); },
                 "its section table lies outside the file"},
        PeDamage{"cut_inside_the_resources", [](Bytes& b, const PeLayout& l) { b.resize(l.resources + 8); },
                 "cut short or damaged: its section"},
        PeDamage{"cut_inside_the_image",
                 [](Bytes& b, const PeLayout& l) { b.resize(l.image + l.imageSize / 2); },
                 "cut short or damaged"},
        PeDamage{"no_PE_signature", [](Bytes& b, const PeLayout& l) { b[l.coff - 4] = 'X'; },
                 "an MZ file without a PE header: not a Windows module"},
        PeDamage{"32_bit_DLL", [](Bytes& b, const PeLayout& l) { Store(b, l.optional, 2, 0x10B); },
                 "a 32-bit (PE32) module; the host loads 64-bit (PE32+) ones"},
        PeDamage{"built_for_ARM64", [](Bytes& b, const PeLayout& l) { Store(b, l.coff, 2, 0xAA64); },
                 "built for another processor (machine 0xAA64)"},
        PeDamage{"section_count_past_the_end",
                 [](Bytes& b, const PeLayout& l) { Store(b, l.coff + 2, 2, 0xFFFF); },
                 "its section table lies outside the file"},
        PeDamage{"no_resource_directory",
                 [](Bytes& b, const PeLayout& l) { Store(b, l.resourceEntry, 8, 0); },
                 "it carries no resources"},
        PeDamage{"resource_directory_past_the_sections",
                 [](Bytes& b, const PeLayout& l) { Store(b, l.resourceEntry, 4, 0x7FFFFFF0); },
                 "its resources lie outside its sections or the file"},
        PeDamage{"resource_directory_size_near_2_32",
                 [](Bytes& b, const PeLayout& l) { Store(b, l.resourceEntry + 4, 4, 0xFFFFFFFF); },
                 "its resources lie outside its sections or the file"},
        PeDamage{"no_resource_of_type_RCDATA",
                 [](Bytes& b, const PeLayout& l) { Store(b, l.typeEntry, 4, 11); },
                 "it carries no resource QMRRESOURCES of type 10"},
        PeDamage{"resource_under_another_name",
                 [](Bytes& b, const PeLayout& l) { b[l.nameString + 2] = 'X'; },
                 "it carries no resource QMRRESOURCES of type 10"},
        PeDamage{"resource_name_past_the_directory",
                 [](Bytes& b, const PeLayout& l) { Store(b, l.nameString, 2, 0xFFFF); },
                 "it carries no resource QMRRESOURCES of type 10"},
        PeDamage{"type_table_past_the_directory",
                 [](Bytes& b, const PeLayout& l) { Store(b, l.typeEntry + 4, 4, 0xFFFFFFF0); },
                 "it carries no resource QMRRESOURCES of type 10"},
        PeDamage{"data_past_the_sections",
                 [](Bytes& b, const PeLayout& l) { Store(b, l.dataEntry, 4, 0x7FFFFFF0); },
                 "its resource QMRRESOURCES lies outside its sections or the file"},
        PeDamage{"data_size_near_2_32",
                 [](Bytes& b, const PeLayout& l) { Store(b, l.dataEntry + 4, 4, 0xFFFFFFFF); },
                 "its resource QMRRESOURCES lies outside its sections or the file"},
        PeDamage{"image_damaged", [](Bytes& b, const PeLayout& l) { b[l.image] ^= 0xFF; },
                 "its resource image is damaged"}),
    [](const testing::TestParamInfo<PeDamage>& info) { return std::string(info.param.name); });

// Uses a module really built without resources, where the row no_resource_directory only clears
// the directory entry; both must give the same reason.
TEST(ModuleFile, PeModuleWithoutResourcesIsRefusedSayingSo) {
    ExpectRefusal(RS_TEST_PLAIN_MODULE, "it carries no resources");
}

} // namespace
