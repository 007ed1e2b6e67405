// Opening resource images from files: a module from an address inside it, a module or bare image from a
// path, and copies of a real module damaged in every way that matters. A damaged file gives -1, never a
// crash and never a read past its end (the sanitizer builds watch the reads).

#include <RS/HostSide.hpp>
#include <RS/RS.hpp>
#include <RS/ResourceRecords.hpp>

#include <GSRoot/UniString.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

std::string WriteTempFile(const std::string& name, const Bytes& bytes) {
    std::string path = testing::TempDir() + "rs_tests_" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// A named pipe nobody writes to: opening it for reading must not wait.
std::string MakePipe(const std::string& name) {
    std::string path = testing::TempDir() + "rs_tests_" + name;
    ::unlink(path.c_str());
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
}

std::uint64_t Load(const Bytes& bytes, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value |= static_cast<std::uint64_t>(bytes[at + i]) << (8 * i);
    }
    return value;
}

void Store(Bytes& bytes, std::size_t at, std::size_t width, std::uint64_t value) {
    for (std::size_t i = 0; i < width; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// Where the parts that matter lie in the test module's file.
struct ModuleLayout {
    std::size_t image; // the resource image, found by its bytes
    std::size_t imageSize;
    std::size_t sectionHeader; // the header of the section that holds it
    std::size_t sectionTable;  // e_shoff
};

ModuleLayout Locate(const Bytes& module, const Bytes& image) {
    ModuleLayout layout{};
    const auto found = std::search(module.begin(), module.end(), image.begin(), image.end());
    EXPECT_NE(found, module.end()) << "the module does not hold its image";
    layout.image = static_cast<std::size_t>(found - module.begin());
    layout.imageSize = image.size();
    layout.sectionTable = Load(module, 0x28, 8);
    const std::size_t count = Load(module, 0x3C, 2);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t header = layout.sectionTable + 64 * i;
        if (Load(module, header + 24, 8) == layout.image && Load(module, header + 32, 8) == image.size()) {
            layout.sectionHeader = header;
        }
    }
    EXPECT_NE(layout.sectionHeader, 0u) << "no section header describes the image";
    return layout;
}

std::string RealPath(const char* path) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path, nullptr), &std::free);
    return resolved ? resolved.get() : "";
}

int FunctionOfThisProgram() {
    return 1;
}

// ---------------------------------------------------------------------------------------------------------
// From an address inside a loaded module, as the add-on opens its own resources.

class LoadedModule : public testing::Test {
protected:
    void SetUp() override {
        library = ::dlopen(RS_TEST_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << ::dlerror();
        instance = ::dlsym(library, "RsTestModuleMarker");
        ASSERT_NE(instance, nullptr);
    }

    void TearDown() override {
        if (library != nullptr) {
            ::dlclose(library);
        }
    }

    void* library = nullptr;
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
    ASSERT_TRUE(RSGetResource(module, RS::ModuleIdentityType, 400, 1033, &data, &size));
    EXPECT_EQ(RS::ParseModuleIdentityResource(data, size), (RS::ModuleIdentity{1, 2}));
    RSRemoveModuleImageCache(module);
    EXPECT_FALSE(RSGetResource(module, RS::ModuleIdentityType, 400, 1033, &data, &size));
}

TEST_F(LoadedModule, ReportsTheModulePathIfItFits) {
    const std::string expected = RealPath(RS_TEST_MODULE);
    ASSERT_FALSE(expected.empty());
    const auto length = static_cast<Int32>(expected.size()); // the build path is ASCII
    std::vector<char16_t> buffer(static_cast<std::size_t>(length) + 8, u'#');

    ASSERT_EQ(RSGetModuleFilePath(instance, buffer.data(), length + 1), length);
    EXPECT_EQ(GS::UniString(buffer.data()).ToUtf8(), expected);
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
    char16_t buffer[PATH_MAX] = {};
    ASSERT_GT(RSGetModuleFilePath(self, buffer, PATH_MAX), 0);
    EXPECT_EQ(GS::UniString(buffer).ToUtf8(), std::filesystem::canonical("/proc/self/exe").string());
}

// ---------------------------------------------------------------------------------------------------------
// From a path.

TEST(ResourceFile, OpensModulesAndBareImagesOnly) {
    const std::string directory = testing::TempDir();
    const std::vector<std::tuple<const char*, std::string, bool>> files = {
        {"module with its image", RS_TEST_MODULE, true},
        {"bare image", RS_TEST_IMAGE, true},
        {"module without an image", RS_TEST_PLAIN_MODULE, false},
        {"missing file", directory + "rs_tests_no_such_file", false},
        {"directory", directory, false},
        {"empty file", WriteTempFile("empty", {}), false},
        {"text file", WriteTempFile("text", {'Q', 'M', 'R'}), false},
        {"pipe without a writer", MakePipe("pipe"), false},
    };
    for (const auto& [name, path, opens] : files) {
        const GSResModule module = RSOpenResourceFile(path.c_str());
        EXPECT_EQ(module != InvalidResModule, opens) << name;
        RSRemoveModuleImageCache(module);
    }
    EXPECT_EQ(RSOpenResourceFile(nullptr), InvalidResModule);
}

struct FileDamage {
    const char* name;
    std::function<void(Bytes&, const ModuleLayout&)> apply;
};

constexpr std::size_t SectionName = 0, SectionType = 4, SectionOffset = 24, SectionSize = 32;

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

class DamagedModuleFile : public testing::Test {
protected:
    Bytes module = ReadFile(RS_TEST_MODULE);
    ModuleLayout layout = Locate(module, ReadFile(RS_TEST_IMAGE));
};

TEST_F(DamagedModuleFile, UndamagedCopyOpens) {
    const GSResModule opened = RSOpenResourceFile(WriteTempFile("copy.so", module).c_str());
    EXPECT_NE(opened, InvalidResModule);
    RSRemoveModuleImageCache(opened);
}

TEST_F(DamagedModuleFile, EveryDamageIsRefused) {
    for (const FileDamage& damage : FileDamages()) {
        Bytes copy = module;
        damage.apply(copy, layout);
        EXPECT_EQ(RSOpenResourceFile(WriteTempFile("damaged.so", copy).c_str()), InvalidResModule)
            << damage.name;
    }
}

// Any cut through the image, the section table or the names behind it must be caught; cuts before them
// remove the section table altogether.
TEST_F(DamagedModuleFile, EveryTruncationIsRefused) {
    const std::size_t stride = std::max<std::size_t>(1, layout.image / 200);
    for (std::size_t size = 0; size < module.size(); size += size < layout.image ? stride : 1) {
        const Bytes cut(module.begin(), module.begin() + static_cast<std::ptrdiff_t>(size));
        ASSERT_EQ(RSOpenResourceFile(WriteTempFile("cut.so", cut).c_str()), InvalidResModule)
            << "cut to " << size;
    }
}

} // namespace
