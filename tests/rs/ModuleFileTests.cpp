// Opening resource images from files: a module from an address inside it, a module or bare image from a
// path, and copies of the real test module cut short anywhere. A damaged file gives -1 and a refusal that
// says why, never a crash and never a read past its end (the sanitizer builds watch the reads). The damages
// of each module format are in ElfModuleFileTests.cpp and PeModuleFileTests.cpp.

#include "ModuleFileSupport.hpp"

#include <RS/HostSide.hpp>
#include <RS/RS.hpp>
#include <RS/ResourceRecords.hpp>

#include <GSRoot/UniString.hpp>

#include <TestPlatform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>

namespace {

using namespace ModuleFiles;
namespace fs = std::filesystem;

// Never called: the ModuleAddress test needs only its address, as a place inside the running
// program itself.
int FunctionOfThisProgram() {
    return 1;
}

// The module path RS reports for the address, as UTF-8; empty when it reports none.
std::string ReportedPath(GSInstance instance) {
    std::vector<char16_t> buffer(32768);
    if (RSGetModuleFilePath(instance, buffer.data(), static_cast<Int32>(buffer.size())) < 0)
        return "";
    return GS::UniString(buffer.data()).ToUtf8();
}

// ---------------------------------------------------------------------------------------------------------
// From an address inside a loaded module, as the add-on opens its own resources.

class LoadedModule : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(library.IsLoaded()) << RS_TEST_MODULE;
        instance = library.Symbol("RsTestModuleMarker");
        ASSERT_NE(instance, nullptr);
    }

    TestPlatform::Library library{RS_TEST_MODULE};
    // Points into the loaded library and is valid only until dlclose.
    GSInstance instance = nullptr;
};

TEST_F(LoadedModule, OpensTheImageOfTheModuleAtAnAddress) {
    const GSResModule module = RSInitModuleImageCache(instance);
    ASSERT_NE(module, InvalidResModule);
    GS::UniString text;
    EXPECT_TRUE(RSGetIndString_ParamAdapter(&text, 100, 2, module));
    EXPECT_EQ(text.ToUtf8(), "Zweite Zeile");
    const void* data = nullptr;
    std::size_t size = 0;
    // ASSERT, because the next check parses the memory that data points to.
    ASSERT_TRUE(RSGetResource(module, RS::ModuleIdentityType, 400, 1033, &data, &size));
    EXPECT_EQ(RS::ParseModuleIdentityResource(data, size), (RS::ModuleIdentity{1, 2}));
    RSRemoveModuleImageCache(module);
    // The same lookup that succeeded above must fail once the handle is removed, although the
    // library itself is still loaded.
    EXPECT_FALSE(RSGetResource(module, RS::ModuleIdentityType, 400, 1033, &data, &size));
}

TEST_F(LoadedModule, ReportsTheModulePathIfItFits) {
    const std::string reported = ReportedPath(instance);
    ASSERT_FALSE(reported.empty());
    EXPECT_TRUE(fs::equivalent(TestPlatform::Path(reported), RS_TEST_MODULE)) << reported;
    const auto length = static_cast<Int32>(GS::UniString(reported.c_str()).GetLength());
    std::vector<char16_t> buffer(static_cast<std::size_t>(length) + 8, u'#');

    ASSERT_EQ(RSGetModuleFilePath(instance, buffer.data(), length + 1), length);
    EXPECT_EQ(GS::UniString(buffer.data()).ToUtf8(), reported);
    EXPECT_EQ(buffer[static_cast<std::size_t>(length)], u'\0');

    // No room for the NUL: nothing is written.
    std::fill(buffer.begin(), buffer.end(), u'#');
    EXPECT_EQ(RSGetModuleFilePath(instance, buffer.data(), length), -1);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](char16_t c) { return c == u'#'; }));
    EXPECT_EQ(RSGetModuleFilePath(instance, buffer.data(), 0), -1);
    EXPECT_EQ(RSGetModuleFilePath(instance, nullptr, 260), -1);
}

TEST(ModuleAddress, AddressesOutsideAnImageCarryingModule) {
    const int onTheStack = 0;
    const auto onTheHeap = std::make_unique<int>(0);
    const std::vector<std::pair<const char*, GSInstance>> noModule = {
        {"null", nullptr}, {"stack", &onTheStack}, {"heap", onTheHeap.get()}};
    for (const auto& [name, instance] : noModule) {
        char16_t buffer[260] = {};
        EXPECT_EQ(RSInitModuleImageCache(instance), InvalidResModule) << name;
        EXPECT_EQ(RSGetModuleFilePath(instance, buffer, 260), -1) << name;
    }
    // The test program is a module without resources: its path is known, its image is not there.
    const auto self = reinterpret_cast<GSInstance>(&FunctionOfThisProgram);
    EXPECT_EQ(RSInitModuleImageCache(self), InvalidResModule);
    const std::string reported = ReportedPath(self);
    ASSERT_FALSE(reported.empty());
    EXPECT_TRUE(fs::equivalent(TestPlatform::Path(reported), RS_TESTS_PROGRAM)) << reported;
}

// A folder and a file name with umlauts and spaces: opened by path and loaded, and reported as they are.
TEST(ModuleAddress, ModuleInAFolderWithUmlautsAndSpaces) {
    const fs::path folder = TestPlatform::Path(testing::TempDir() + "rs_tests_Ä Ordner mit Leerzeichen");
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path copy = folder / TestPlatform::Path(std::string("Prüfmodul ß") +
                                                      fs::path(RS_TEST_MODULE).extension().string());
    fs::copy_file(RS_TEST_MODULE, copy);
    const std::string utf8 = TestPlatform::Utf8(copy);

    const GSResModule byPath = RSOpenResourceFile(utf8.c_str());
    EXPECT_NE(byPath, InvalidResModule) << utf8;
    RSRemoveModuleImageCache(byPath);
    {
        const TestPlatform::Library library(copy);
        ASSERT_TRUE(library.IsLoaded()) << utf8;
        const GSInstance instance = library.Symbol("RsTestModuleMarker");
        const GSResModule loaded = RSInitModuleImageCache(instance);
        EXPECT_NE(loaded, InvalidResModule);
        RSRemoveModuleImageCache(loaded);
        const std::string reported = ReportedPath(instance);
        EXPECT_NE(reported.find("Ä Ordner mit Leerzeichen"), std::string::npos) << reported;
        EXPECT_NE(reported.find("Prüfmodul ß"), std::string::npos) << reported;
        EXPECT_TRUE(fs::equivalent(TestPlatform::Path(reported), copy)) << reported;
    }
    fs::remove_all(folder);
}

// ---------------------------------------------------------------------------------------------------------
// From a path.

TEST(ResourceFile, OpensModulesAndBareImagesOnly) {
    const std::string directory = testing::TempDir();
    const TestPlatform::Pipe pipe("rs_tests_pipe");
    const std::vector<std::tuple<const char*, std::string, bool>> files = {
        {"module with its image", RS_TEST_MODULE, true},
        {"bare image", RS_TEST_IMAGE, true},
        {"module without an image", RS_TEST_PLAIN_MODULE, false},
        {"missing file", directory + "rs_tests_no_such_file", false},
        {"directory", directory, false},
        {"empty file", WriteTempFile("empty", {}), false},
        {"text file", WriteTempFile("text", {'Q', 'M', 'R'}), false},
        {"pipe without a writer", pipe.Path(), false},
    };
    for (const auto& [name, path, opens] : files) {
        const GSResModule module = RSOpenResourceFile(path.c_str());
        EXPECT_EQ(module != InvalidResModule, opens) << name;
        RSRemoveModuleImageCache(module);
    }
    EXPECT_EQ(RSOpenResourceFile(nullptr), InvalidResModule);
}

struct RefusedFile {
    const char* name;
    std::function<std::string()> makeFile; // writes the file if need be; returns its path
    const char* what;
};

// A row is shown by its name.
void PrintTo(const RefusedFile& row, std::ostream* out) {
    *out << row.name;
}

class RefusedFileSays : public testing::TestWithParam<RefusedFile> {};

TEST_P(RefusedFileSays, WhatIsWrongInOneLineNamingTheFile) {
    ExpectRefusal(GetParam().makeFile(), GetParam().what);
}

INSTANTIATE_TEST_SUITE_P(
    ResourceFile, RefusedFileSays,
    testing::Values(RefusedFile{"missing", [] { return testing::TempDir() + "rs_tests_no_such_file"; },
                                "no such file"},
                    RefusedFile{"directory", [] { return testing::TempDir() + "."; }, "not a regular file"},
                    RefusedFile{"text",
                                [] {
                                    return WriteTempFile("notes.txt", {'Q', 'M', 'R'});
                                },
                                "neither a module file (ELF or PE) nor a resource image"},
                    RefusedFile{"MZ_cut_short",
                                [] {
                                    Bytes dos(128, 0xFF);
                                    dos[0] = 'M';
                                    dos[1] = 'Z';
                                    return WriteTempFile("dos.exe", dos);
                                },
                                "cut short or damaged: its PE header lies outside the file"}),
    [](const testing::TestParamInfo<RefusedFile>& info) { return std::string(info.param.name); });

// A buffer too short for the refusal gets as much of it as fits, never half a character.
TEST(ResourceFile, RefusalIsCutAtACharacterWithinTheBuffer) {
    const std::string path = testing::TempDir() + "rs_tests_Ölgemälde";
    const std::string whole = Refusal(path);
    const std::size_t umlaut = whole.find("Ö");
    ASSERT_NE(umlaut, std::string::npos) << whole;
    char problem[512];
    // Room for the umlaut's first byte and the NUL.
    EXPECT_EQ(RSOpenResourceFileExplained(path.c_str(), problem, umlaut + 2), InvalidResModule);
    EXPECT_EQ(std::string(problem), whole.substr(0, umlaut));
    EXPECT_EQ(RSOpenResourceFileExplained(path.c_str(), nullptr, 0), InvalidResModule);
}

// Any cut through the image, or through the tables that module files keep at their end (an ELF file's section
// table and names, a PE file's symbols and their strings), must be caught, byte by byte; cuts elsewhere, in
// steps, take the tables that find the image along or end a section early.
TEST(DamagedModuleFile, EveryTruncationIsRefused) {
    const Bytes module = ReadFile(RS_TEST_MODULE);
    const Bytes image = ReadFile(RS_TEST_IMAGE);
    const std::size_t imageAt = ImageOffset(module, image);
    const GSResModule whole = RSOpenResourceFile(WriteTempFile("copy", module).c_str());
    EXPECT_NE(whole, InvalidResModule);
    RSRemoveModuleImageCache(whole);
    constexpr std::size_t tail = 8192;
    const std::size_t stride = std::max<std::size_t>(1, module.size() / 400);
    const auto byteByByte = [&](std::size_t size) {
        return (size >= imageAt && size <= imageAt + image.size()) || size + tail >= module.size();
    };
    for (std::size_t size = 0; size < module.size(); size += byteByByte(size) ? 1 : stride) {
        const Bytes cut(module.begin(), module.begin() + static_cast<std::ptrdiff_t>(size));
        ASSERT_EQ(RSOpenResourceFile(WriteTempFile("cut", cut).c_str()), InvalidResModule)
            << "cut to " << size;
    }
}

} // namespace
