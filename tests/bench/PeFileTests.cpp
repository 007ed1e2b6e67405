// The PE reader, on small PE files made for each case: what a 64-bit Windows host refuses to load, and the
// names of an export directory. It is plain code: these run on every system.
#include "PeFixture.hpp"

#include <Bench/ModuleFile.hpp>
#include <Bench/PeFile.hpp>
#include <Bench/Utf8Path.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <ostream>

using namespace Bench;
using BenchTest::PeShape;

namespace {

const std::vector<std::string> TwoExports = {"SetImportedFuncAddrs", "GetExportedFuncAddrs"};

// A file of its own for each test, in a folder whose name has a space and umlauts.
class PeFile : public testing::Test {
protected:
    // The file takes the test's name, so tests here need names that differ across suites, or they
    // share a path. A row's name holds a slash, which would read as a folder that does not exist;
    // it becomes a space: "Prüfmodul NamesWhatIsWrongInOneLine program.apx".
    void SetUp() override {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::temp_directory_path() / PathFromUtf8("PE-Dateien für Tests");
        std::filesystem::create_directories(folder);
        std::string name = test->name(); // "NamesWhatIsWrongInOneLine/program" for a row
        std::replace(name.begin(), name.end(), '/', ' ');
        file = folder / PathFromUtf8("Prüfmodul " + name + ".apx");
    }
    // Only the file goes; the folder stays for the other tests. Removing a file that was never
    // written is no error.
    void TearDown() override { std::filesystem::remove(file); }

    std::filesystem::path folder;
    std::filesystem::path file;
};

struct ProblemCase {
    const char* name;
    PeShape shape;
    std::string problem; // empty: none
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the row's namespace;
// without it a failure prints the row's raw bytes.
void PrintTo(const ProblemCase& row, std::ostream* out) {
    *out << row.name;
}

// PeFile already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class PeModuleProblemTest : public PeFile, public testing::WithParamInterface<ProblemCase> {};

TEST_P(PeModuleProblemTest, NamesWhatIsWrongInOneLine) {
    BenchTest::WritePeFile(file, GetParam().shape);
    EXPECT_EQ(PeModuleProblem(file).value_or(""), GetParam().problem);
}

// The cuts follow the fixture's layout. The PE header starts at 64, its COFF part ends at 64 + 4 +
// 20 = 88, 240 optional bytes bring the section table to 328, and two 40-byte entries end it at
// 408. The last section is 512 bytes at 1024 and ends at 1536, so 1535 lacks one byte. Row names
// become part of test names and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PeModuleProblemTest,
    testing::Values(
        ProblemCase{"sound_dll", PeShape().Exporting(TwoExports), ""},
        ProblemCase{"dll_without_exports", PeShape(), ""},
        ProblemCase{
            "a_32_bit_dll", PeShape().For(0x014C).Pe32(),
            "not a loadable module (a 32-bit module (PE32): the host loads only 64-bit modules (PE32+))"},
        ProblemCase{"arm64_dll", PeShape().For(0xAA64),
                    "not a loadable module (a module for ARM64: the host runs on x86-64)"},
        ProblemCase{"program", PeShape().Program(), "not a loadable module (a program, not a DLL)"},
        ProblemCase{
            "cut_in_dos_header", PeShape().CutTo(40),
            "the file is cut short or damaged: its DOS header ends at byte 64, beyond the file's 40 bytes"},
        ProblemCase{
            "cut_in_coff_header", PeShape().CutTo(70),
            "the file is cut short or damaged: its COFF header ends at byte 88, beyond the file's 70 bytes"},
        ProblemCase{
            "cut_in_section_table", PeShape().CutTo(360),
            "the file is cut short or damaged: its section table ends at byte 408, beyond the file's 360 "
            "bytes"},
        ProblemCase{
            "cut_in_last_section", PeShape().Exporting(TwoExports).CutTo(1535),
            "the file is cut short or damaged: section 1 (.edata) ends at byte 1536, beyond the file's "
            "1535 bytes"}),
    [](const testing::TestParamInfo<ProblemCase>& info) { return info.param.name; });

TEST_F(PeFile, WhatIsNoPeFileIsSaidSo) {
    std::ofstream(file) << "Dies ist kein Modul.\n";
    EXPECT_EQ(PeModuleProblem(file).value_or(""),
              "not a loadable module (not a PE file: it does not begin with \"MZ\")");
    std::string program = BenchTest::PeBytes(PeShape());
    // The file still begins with MZ and still points to byte 64, so only the missing PE signature
    // can give it away.
    program.replace(0x40, 2, "NE"); // an old MS-DOS or 16-bit Windows program
    std::ofstream(file, std::ios::binary) << program;
    EXPECT_EQ(PeModuleProblem(file).value_or(""),
              "not a loadable module (not a PE file: no PE header at byte 64 (an MS-DOS program))");
}

TEST_F(PeFile, ListsTheNamesOfTheExportDirectorySorted) {
    BenchTest::WritePeFile(file,
                           PeShape().Exporting({"SetImportedFuncAddrs", "GetExportedFuncAddrs", "Extra"}));
    EXPECT_EQ(PeExports(file),
              (std::vector<std::string>{"Extra", "GetExportedFuncAddrs", "SetImportedFuncAddrs"}));
    // Writing again replaces the whole file, as an ofstream truncates what it opens.
    BenchTest::WritePeFile(file, PeShape());
    EXPECT_TRUE(PeExports(file).empty()) << "no export directory: nothing exported";
}

struct UnreadableCase {
    const char* name;
    std::string bytes;
    std::string why;
};

void PrintTo(const UnreadableCase& row, std::ostream* out) {
    *out << row.name;
}

class PeExportsError : public PeFile, public testing::WithParamInterface<UnreadableCase> {};

TEST_P(PeExportsError, NamesTheFileAndWhy) {
    std::ofstream(file, std::ios::binary) << GetParam().bytes;
    try {
        PeExports(file);
        ADD_FAILURE() << "read";
    } catch (const ModuleError& error) {
        EXPECT_EQ(error.what(), "cannot read the exports of \"" + Utf8(file) + "\": " + GetParam().why);
    }
}

// Cut to 100, the file ends inside the optional header, which runs from 88 to 328. A claim of 1000
// names needs 4000 bytes from offset 1064, far beyond 1536. With two exports the names begin at
// 1064 + 8 = 1072, so 1077 leaves five letters of name 0 and no terminator.
INSTANTIATE_TEST_SUITE_P(
    Damage, PeExportsError,
    testing::Values(
        UnreadableCase{"text_file", "kein Modul\n", "not a PE file"},
        UnreadableCase{"cut_in_its_headers", BenchTest::PeBytes(PeShape().CutTo(100)),
                       "the file is cut short or damaged"},
        UnreadableCase{"more_names_claimed_than_the_file_holds",
                       BenchTest::PeBytes(PeShape().Exporting({"GetExportedFuncAddrs"}).Claiming(1000)),
                       "its table of exported names lies outside the file"},
        UnreadableCase{"a_name_cut_off", BenchTest::PeBytes(PeShape().Exporting(TwoExports).CutTo(1077)),
                       "exported name 0 lies outside the file"}),
    [](const testing::TestParamInfo<UnreadableCase>& info) { return info.param.name; });

} // namespace
