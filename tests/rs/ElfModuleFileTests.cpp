// Copies of the ELF test module damaged in every way that matters: each is refused, and the refusal says
// what is wrong. Registered where modules are ELF files.

#include "ModuleFileSupport.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

using namespace ModuleFiles;

// Where the parts that matter lie in the test module's file.
struct ModuleLayout {
    std::size_t image; // the resource image, found by its bytes
    std::size_t imageSize;
    // Zero means not found: offset 0 holds the ELF header, so no section header can start there.
    std::size_t sectionHeader; // the header of the section that holds it
    std::size_t sectionTable;  // e_shoff
};

// Reads the section table of the undamaged module without range checks, so it needs an intact
// 64-bit little-endian ELF file. The damages overwrite bytes or cut the end but insert nothing, so
// these offsets still fit the copies.
ModuleLayout Locate(const Bytes& module, const Bytes& image) {
    ModuleLayout layout{};
    layout.image = ImageOffset(module, image);
    layout.imageSize = image.size();
    layout.sectionTable = Load(module, 0x28, 8);
    const std::size_t count = Load(module, 0x3C, 2);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t header = layout.sectionTable + 64 * i;
        // sh_offset and sh_size must both match, since an empty section can start at the same
        // offset as the image.
        if (Load(module, header + 24, 8) == layout.image && Load(module, header + 32, 8) == image.size()) {
            layout.sectionHeader = header;
        }
    }
    // Not fatal, as a fatal check cannot stand in a function that returns a value. After a failure
    // the header offset stays 0, and damages aimed at the image's section would write into the ELF
    // header.
    EXPECT_NE(layout.sectionHeader, 0u) << "no section header describes the image";
    return layout;
}

struct FileDamage {
    const char* name;
    std::function<void(Bytes&, const ModuleLayout&)> apply;
};

// Offsets within a 64-byte ELF64 section header. Name and type are 4 bytes wide, offset and size
// 8; a wrong width passed to Store would spill into the next field or leave half of this one
// unchanged.
constexpr std::size_t SectionName = 0, SectionType = 4, SectionOffset = 24, SectionSize = 32;

// Several values sit at the borders of range checks. A table offset of 2^64 - 17 plus one 64-byte
// header wraps round to 47, so a check that adds first would take it as inside the file; a section
// size of 2^64 - 1 likewise wraps to the section's offset minus 1. A cut 100 bytes into the
// section table leaves one whole header and 36 bytes of the next.
std::vector<FileDamage> FileDamages() {
    return {
        {"cut to 10 bytes", [](Bytes& b, const ModuleLayout&) { b.resize(10); }},
        {"cut behind the ELF header", [](Bytes& b, const ModuleLayout&) { b.resize(64); }},
        {"cut inside the image",
         [](Bytes& b, const ModuleLayout& l) { b.resize(l.image + l.imageSize / 2); }},
        {"cut inside the section table",
         [](Bytes& b, const ModuleLayout& l) { b.resize(l.sectionTable + 100); }},
        {"32-bit class byte", [](Bytes& b, const ModuleLayout&) { b[4] = 1; }},
        {"big-endian data byte", [](Bytes& b, const ModuleLayout&) { b[5] = 2; }},
        {"section table past the end", [](Bytes& b, const ModuleLayout&) { Store(b, 0x28, 8, b.size()); }},
        {"section table offset near 2^64",
         [](Bytes& b, const ModuleLayout&) { Store(b, 0x28, 8, ~0ull - 16); }},
        {"section count past the end", [](Bytes& b, const ModuleLayout&) { Store(b, 0x3C, 2, 0xFFFE); }},
        {"section header size 32", [](Bytes& b, const ModuleLayout&) { Store(b, 0x3A, 2, 32); }},
        {"name table index past the sections",
         [](Bytes& b, const ModuleLayout&) { Store(b, 0x3E, 2, Load(b, 0x3C, 2)); }},
        {"extended section count lying",
         [](Bytes& b, const ModuleLayout& l) {
             // In ELF, a count of 0 here moves the real count to sh_size of section header 0. The
             // 2^40 headers claimed there would take 2^46 bytes.
             Store(b, 0x3C, 2, 0);
             Store(b, l.sectionTable + SectionSize, 8, 1ull << 40);
         }},
        {"image section past the end",
         [](Bytes& b, const ModuleLayout& l) { Store(b, l.sectionHeader + SectionOffset, 8, b.size()); }},
        {"image section longer than the file",
         [](Bytes& b, const ModuleLayout& l) { Store(b, l.sectionHeader + SectionSize, 8, b.size()); }},
        {"image section size near 2^64",
         [](Bytes& b, const ModuleLayout& l) { Store(b, l.sectionHeader + SectionSize, 8, ~0ull); }},
        {"image section one byte short",
         [](Bytes& b, const ModuleLayout& l) {
             Store(b, l.sectionHeader + SectionSize, 8, l.imageSize - 1);
         }},
        {"image section without file bytes",
         [](Bytes& b, const ModuleLayout& l) { Store(b, l.sectionHeader + SectionType, 4, 8); }},
        {"image section name past the name table",
         [](Bytes& b, const ModuleLayout& l) { Store(b, l.sectionHeader + SectionName, 4, 0xFFFFFFF0); }},
        {"second section of the same name",
         [](Bytes& b, const ModuleLayout& l) {
             // Header 1 is the first behind the reserved null header. The names clash only if the
             // image's section is not header 1 itself; otherwise this store changes nothing.
             Store(b, l.sectionTable + 64 + SectionName, 4, Load(b, l.sectionHeader + SectionName, 4));
         }},
        {"image directory magic", [](Bytes& b, const ModuleLayout& l) { b[l.image] ^= 0xFF; }},
        {"image entry count huge",
         [](Bytes& b, const ModuleLayout& l) { Store(b, l.image + 8, 4, 0x10000000); }},
        {"image record offset past the data",
         [](Bytes& b, const ModuleLayout& l) { Store(b, l.image + 16 + 16, 4, l.imageSize + 64); }},
        {"image record size past the data",
         [](Bytes& b, const ModuleLayout& l) { Store(b, l.image + 16 + 20, 4, 0xFFFFFF00); }},
    };
}

class DamagedElfFile : public testing::Test {
protected:
    // Must stay declared before layout: members are initialized in this order, and Locate reads
    // module.
    Bytes module = ReadFile(RS_TEST_MODULE);
    ModuleLayout layout = Locate(module, ReadFile(RS_TEST_IMAGE));
};

TEST_F(DamagedElfFile, EveryDamageIsRefused) {
    for (const FileDamage& damage : FileDamages()) {
        // Each damage starts from the intact bytes. On one shared copy the damages would pile up,
        // and after a cut later offsets would lie outside the vector.
        Bytes copy = module;
        damage.apply(copy, layout);
        EXPECT_EQ(RSOpenResourceFile(WriteTempFile("damaged.so", copy).c_str()), InvalidResModule)
            << damage.name;
    }
}

// The refusals of the kinds of damage a person meets: the file cut short, another kind of ELF file, a
// module without resources, a damaged image.
struct ElfRefusal {
    // Also becomes part of the test's name, for which GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    std::function<void(Bytes&, const ModuleLayout&)> apply;
    const char* what;
};

// A row is shown by its name.
void PrintTo(const ElfRefusal& row, std::ostream* out) {
    *out << row.name;
}

// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// base beside the one from DamagedElfFile.
class ElfRefusalSays : public DamagedElfFile, public testing::WithParamInterface<ElfRefusal> {};

TEST_P(ElfRefusalSays, WhatIsWrong) {
    Bytes copy = module;
    GetParam().apply(copy, layout);
    ExpectRefusal(WriteTempFile(std::string(GetParam().name) + ".so", copy), GetParam().what);
}

INSTANTIATE_TEST_SUITE_P(
    ModuleFile, ElfRefusalSays,
    testing::Values(ElfRefusal{"cut_behind_the_ELF_header",
                               [](Bytes& b, const ModuleLayout&) { b.resize(64); },
                               "cut short or damaged: its section table lies outside the file"},
                    ElfRefusal{"cut_inside_the_image",
                               [](Bytes& b, const ModuleLayout& l) { b.resize(l.image + l.imageSize / 2); },
                               "cut short or damaged"},
                    ElfRefusal{"32_bit", [](Bytes& b, const ModuleLayout&) { b[4] = 1; },
                               "not a 64-bit little-endian ELF file"},
                    ElfRefusal{"section_renamed",
                               [](Bytes& b, const ModuleLayout& l) {
                                   // Gives the image's section the name of header 1. The image
                                   // itself stays whole in the file, so the expected message rests
                                   // on the lookup going by section name.
                                   Store(b, l.sectionHeader + SectionName, 4,
                                         Load(b, l.sectionTable + 64 + SectionName, 4));
                               },
                               "it has no section .qmr.resources"},
                    ElfRefusal{"section_twice",
                               [](Bytes& b, const ModuleLayout& l) {
                                   Store(b, l.sectionTable + 64 + SectionName, 4,
                                         Load(b, l.sectionHeader + SectionName, 4));
                               },
                               "it has two sections .qmr.resources"},
                    ElfRefusal{"image_damaged", [](Bytes& b, const ModuleLayout& l) { b[l.image] ^= 0xFF; },
                               "its resource image is damaged"}),
    [](const testing::TestParamInfo<ElfRefusal>& info) { return std::string(info.param.name); });

// Not a damaged copy, but a module file as it was built; it must be refused with the same words as
// the renamed section above.
TEST(ModuleFile, ElfModuleWithoutResourcesIsRefusedSayingSo) {
    ExpectRefusal(RS_TEST_PLAIN_MODULE, "it has no section .qmr.resources");
}

} // namespace
