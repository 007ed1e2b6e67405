/*
 * Loads the probe modules through a Host and checks the error text, phase and transcript that
 * result. One group is a table of refusals: a row may first write a damaged file, must fail with
 * its own message, and must leave the Host able to load a good probe. The other tests mostly take
 * the steps by hand, from opening the library through entry table, hand-over and Initialize to
 * Release, to show what a step needs from those before it. Only one Host can exist at a time, so a
 * test keeps its Host in a local scope.
 */
#include "ProbeSupport.hpp"

#include <Bench/Module.hpp>
#include <Bench/Quoted.hpp>
#include <Bench/Utf8Path.hpp>

#include <TestNames.hpp>
#include <TestPlatform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace Bench;
using BenchTest::ProbePath;

namespace {

std::string ScratchFile(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

// A copy of a module with only its first `size` bytes, as a broken download or a full disk leaves it.
void WriteCutCopy(const std::string& module, std::uintmax_t size, const std::string& copy) {
    // The copy comes first so that the built module itself stays whole. resize_file pads with
    // zeros when `size` is larger than the file, so a caller must pass less than the module's
    // length.
    std::filesystem::copy_file(module, copy, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(copy, size);
}

// Reads up to 8 bytes as a little-endian number, highest byte first: 40 01 gives 0x01, then
// 0x0140. at() throws when the field reaches past the end.
std::uint64_t Field(const std::string& bytes, std::size_t at, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = size; i-- > 0;)
        value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

// Where the data the loader maps ends in the module's file (an ELF file's loadable segments, a PE file's
// sections): a cut before it leaves a segment or section short.
std::uint64_t EndOfMappedData(const std::string& module) {
    std::ifstream file(module, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::uint64_t end = 0;
    if (TestPlatform::IsWindows) {
        // Byte 0x3C holds the PE header's offset. The section table follows 24 bytes of signature
        // and COFF header and then the optional header, whose size is at +20: 64 + 24 + 240 gives
        // 328.
        const std::size_t pe = Field(bytes, 0x3C, 4);
        const std::size_t sections = pe + 24 + Field(bytes, pe + 20, 2);
        // Each 40-byte entry has its raw size at +16 and its raw offset at +20: 512 bytes at 1024
        // end at 1536. The largest end wins, so the order of entries does not matter.
        for (std::size_t index = 0; index < Field(bytes, pe + 6, 2); ++index)
            end = std::max(end, Field(bytes, sections + 40 * index + 20, 4) +
                                    Field(bytes, sections + 40 * index + 16, 4));
        return end;
    }
    const std::size_t table = Field(bytes, 32, 8);
    for (std::size_t index = 0; index < Field(bytes, 56, 2); ++index) {
        const std::size_t segment = table + index * Field(bytes, 54, 2);
        // The end is the file offset at +8 plus the size in the file at +32. The size in memory
        // can be larger, as it includes zero-filled data that no cut can shorten.
        if (Field(bytes, segment, 4) == 1) // PT_LOAD
            end = std::max(end, Field(bytes, segment + 8, 8) + Field(bytes, segment + 32, 8));
    }
    return end;
}

struct LoadRefusal {
    const char* what;
    std::string path;
    std::string message;
    std::function<void()> make = {}; // writes the file at `path` for the row, which removes it afterwards
};

// The rows are built when the tests are registered, but `make` runs only inside its own test. The
// lambdas therefore capture their paths by value: the locals here are gone by then.
std::vector<LoadRefusal> LoadRefusals() {
    const std::string notes = ScratchFile("bench-loader-notes.txt");
    const std::string module = ProbePath("bench-probe");
    const std::string cutTo4KiB = ScratchFile("bench-loader-4k.apx");
    const std::string cutInSegment = ScratchFile("bench-loader-segment.apx");
    const std::string cutInHeader = ScratchFile("bench-loader-header.apx");
    const std::string folder = std::filesystem::temp_directory_path().string();
    // What a cut leaves short: an ELF file's segment, a PE file's section.
    const std::string mapped = TestPlatform::IsWindows ? "section " : "segment ";
    // The cut inside the last segment drops a single byte of mapped data, the smallest damage that
    // must still be noticed. A cut to 40 bytes ends inside the first header, which takes 64 bytes
    // in both formats.
    return {
        {"a missing file", "/no/such/Quillmere.apx",
         "cannot load module " + Quoted("/no/such/Quillmere.apx") + ": no such file"},
        {"a folder", folder, "cannot load module " + Quoted(folder) + ": not a file"},
        {"a text file", notes, "cannot load module " + Quoted(notes) + ": not a loadable module (",
         [notes] { std::ofstream(notes) << "Dies ist kein Modul.\n"; }},
        {"a module cut to 4 KiB", cutTo4KiB,
         "cannot load module " + Quoted(cutTo4KiB) + ": the file is cut short or damaged: " + mapped,
         [=] { WriteCutCopy(module, 4096, cutTo4KiB); }},
        {"a module cut inside its last segment", cutInSegment,
         "cannot load module " + Quoted(cutInSegment) + ": the file is cut short or damaged: " + mapped,
         [=] { WriteCutCopy(module, EndOfMappedData(module) - 1, cutInSegment); }},
        {"a module cut inside its header", cutInHeader, "cannot load module " + Quoted(cutInHeader) + ": ",
         [=] { WriteCutCopy(module, 40, cutInHeader); }},
        {"a missing export", ProbePath("bench-probe-no-setimported"),
         "module " + Quoted(ProbePath("bench-probe-no-setimported")) +
             " does not export SetImportedFuncAddrs"},
        {"a wrong interface stamp", ProbePath("bench-probe-interface-stamp"),
         "module " + Quoted(ProbePath("bench-probe-interface-stamp")) +
             " has interface stamp 0x001A0001, the host needs 0x001B0001"},
        {"a wrong build stamp", ProbePath("bench-probe-build-stamp"),
         "module " + Quoted(ProbePath("bench-probe-build-stamp")) +
             " has build stamp 26000, the host needs 27000"},
        {"a missing entry point", ProbePath("bench-probe-no-initialize"),
         "module " + Quoted(ProbePath("bench-probe-no-initialize")) + " gives no Initialize entry point"},
    };
}

class BenchLoaderRefusal : public testing::TestWithParam<LoadRefusal> {};

TEST_P(BenchLoaderRefusal, EachReasonAModuleCannotBeLoadedIsOneClearError) {
    const LoadRefusal& each = GetParam();
    if (each.make)
        each.make();
    Host host;
    try {
        host.Load(each.path);
        ADD_FAILURE() << "loaded";
    } catch (const ModuleError& error) {
        const std::string message = error.what();
        // rfind from position 0 can match only at the very start, so this is a prefix test. Rows
        // can thus leave out an ending that differs between systems.
        EXPECT_EQ(message.rfind(each.message, 0), 0u) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << "one line";
    }
    EXPECT_FALSE(host.IsLoaded());
    EXPECT_EQ(host.GetPhase(), Phase::NotLoaded);
    EXPECT_FALSE(host.HasFailed()) << "a module that cannot load is no misbehaviour";
    // The host is as good as new: the next module loads.
    host.Load(ProbePath("bench-probe"));
    EXPECT_EQ(host.GetPhase(), Phase::Running);
    // Only a row with `make` owns its file. The others name the temporary folder, a path that does
    // not exist or a built probe, which later tests still need.
    if (each.make)
        std::filesystem::remove(each.path);
}

INSTANTIATE_TEST_SUITE_P(, BenchLoaderRefusal, testing::ValuesIn(LoadRefusals()),
                         TestNames::ByMember<&LoadRefusal::what>());

TEST(BenchLoader, LoadsAModuleWhosePathHasUmlautsAndSpaces) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / PathFromUtf8("Prüfstand Ä ö");
    std::filesystem::create_directories(folder);
    const std::filesystem::path module = folder / PathFromUtf8("Übersicht Modul.apx");
    std::filesystem::copy_file(ProbePath("bench-probe"), module,
                               std::filesystem::copy_options::overwrite_existing);
    {
        // The block ends the Host before the folder is removed: Windows does not delete a DLL file
        // that is still loaded.
        Host host;
        host.Load(module);
        EXPECT_EQ(host.GetPhase(), Phase::Running);
        BenchTest::HasLine(host, LineKind::Note, "module loaded: " + Quoted(Utf8(module)));
        EXPECT_EQ(host.Menus().size(), 2u) << "its resources were found under the same path";
    }
    std::filesystem::remove_all(folder);
}

TEST(BenchLoader, LoadsStepByStepLikeTheHost) {
    Host host;
    host.Load(ProbePath("bench-probe"));
    // The numbers come from the probe's own calls, so a change to its menus, event mask or window
    // must be made here too. The comparison is exact, so a step out of order fails as well.
    const std::vector<std::string> expected = {
        "call  GetExportedFuncAddrs(entry table)",
        "ret   GetExportedFuncAddrs -> stamps 0x001B0001 and 27000",
        "call  SetImportedFuncAddrs(12 of 12 services)",
        "ret   SetImportedFuncAddrs -> 0",
        "call  DescribeAddOn(description)",
        "ret   DescribeAddOn -> 2 name \"Probe\" description \"Ein Modul für die Tests des Prüfstands\"",
        "call  RegisterInterface()",
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): long lines wrapped, no comma missing
        "host  ACAPI_Register_Menu(menu 32500, prompt 0, placement 12, flags 0) -> 0 \"Probe\" in the window "
        "menu",
        "host  ACAPI_Register_Menu(menu 32501, prompt 0, placement 6, flags 0) -> 0 \"Zweites Menü\" in the "
        "add-on menu",
        "ret   RegisterInterface -> 0",
        "call  Initialize(context)",
        "host  ACAPI_Install_MenuHandler(menu 32500, handler set) -> 0",
        "host  ACAPI_Install_MenuHandler(menu 32501, handler set) -> 0",
        "host  ACAPI_Notify_CatchProjectEvent(mask 0x000C00E7, handler set) -> 0",
        "host  ACAPI_RegisterModelessWindow(ref 4711, control 0x000003F7, guid "
        "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0, "
        "callback set) -> 0",
        "ret   Initialize -> 0",
    };
    std::vector<std::string> seen;
    for (const Line& line : host.GetTranscript().Lines()) {
        // Notes are left out because they can hold text that differs from machine to machine, such
        // as the path in "module loaded".
        if (line.kind != LineKind::Note)
            seen.push_back(line.Format());
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(host.Description().name, "Probe");
    ASSERT_EQ(host.Menus().size(), 2u);
    EXPECT_EQ(host.Menus()[0].resourceText, "Probe^10001^E3^ES");
    EXPECT_EQ(host.Menus()[0].text, "Probe");
    EXPECT_EQ(host.EventMask(), 0x000C00E7u);
    ASSERT_EQ(host.ModelessWindows().size(), 1u);
    EXPECT_EQ(host.ModelessWindows()[0].controlFlags, 0x3F7u);

    // The probe's release entry point unregisters its window but not its menus, so the empty menu
    // list below is the host's own doing.
    EXPECT_EQ(host.Release(), NoError);
    EXPECT_TRUE(host.Menus().empty()) << "the host forgets the module's registrations";
    EXPECT_TRUE(host.ModelessWindows().empty());
    host.Unload();
    EXPECT_FALSE(host.IsLoaded());
    EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("");
}

TEST(BenchLoader, EntryPointsCalledTooEarlyGetTheModulesOwnAnswer) {
    Host host;
    // Open goes as far as the entry table but does not hand over the services. The probe's entry
    // points check for that first and return before registering anything, hence the empty menu
    // list.
    host.Open(ProbePath("bench-probe"));
    EXPECT_EQ(host.Describe(), API_AddOnLoad_Declined) << "before the hand-over the probe declines";
    EXPECT_EQ(host.RegisterInterface(), APIERR_NOTHANDEDOVER);
    EXPECT_TRUE(host.Menus().empty());
    EXPECT_EQ(host.HandOver(), NoError);
    EXPECT_EQ(host.Describe(), API_AddOnLoad_Normal);
    EXPECT_THROW(host.RunMenu(32500), Error) << "nothing runs before Initialize";
}

TEST(BenchLoader, TheStepsOneAtATimeRefuseOnlyWhatWouldJumpIntoTheUnknown) {
    Host host;
    // OpenLibrary stops before the entry table, so Describe has no function pointer to call and
    // throws. HandOver works already because SetImportedFuncAddrs is an export of its own, found
    // by name.
    host.OpenLibrary(ProbePath("bench-probe"));
    EXPECT_THROW(host.Describe(), Error) << "no entry table yet: the host has nothing to call";
    EXPECT_EQ(host.HandOver(), NoError) << "the exports work before the entry table";
    // The table holds 0xA5 in its bytes before the module writes it, so a byte the module skips
    // stays visible. The probe clears the whole table first; index 75 is the last of the 76
    // reserved bytes.
    const API_EntryTable& table = host.FetchEntryTable(0xA5);
    EXPECT_EQ(table.interfaceStamp, API_InterfaceStamp);
    EXPECT_EQ(table.reserved[75], 0) << "the probe zeroed the host's pattern";
    EXPECT_EQ(host.Initialize(), NoError);
    EXPECT_EQ(host.GetPhase(), Phase::Running);
    // The probe's Initialize returns the result of its last call, which registers window 4711. The
    // first run has taken that number, so the second gets APIERR_BADPARS.
    EXPECT_EQ(host.Initialize(), APIERR_BADPARS) << "twice: the host refuses the second registration";
    EXPECT_EQ(host.Release(), NoError);
    EXPECT_EQ(host.Release(), APIERR_BADPARS) << "after the release the window is no longer registered";
    EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("");
}

TEST(BenchLoader, InitializeWithoutAServiceTableLeavesTheModuleNotRunning) {
    Host host;
    host.Open(ProbePath("bench-probe"));
    EXPECT_EQ(host.Initialize(), APIERR_NOTHANDEDOVER);
    EXPECT_EQ(host.GetPhase(), Phase::Loaded);
    EXPECT_THROW(host.SendEvent(0x1), Error);
}

TEST(BenchLoader, TheEntryTableReadsFieldByFieldWithWhatTheModuleLeftUnwritten) {
    API_EntryTable table;
    // This stands for a table no module has touched. buildStamp then reads 0xA5A5A5A5, which is
    // 2779096485, and clearing one of the 76 reserved bytes leaves 75.
    std::memset(&table, 0xA5, sizeof table);
    table.interfaceStamp = API_InterfaceStamp;
    table.describeAddOn = nullptr;
    table.reserved[3] = 0;
    const std::vector<std::string> expected = {
        "interfaceStamp 0x001B0001",
        "filler1 0xA5A5A5A5",
        "describeAddOn null",
        "registerInterface left as the host filled it",
        "initialize left as the host filled it",
        "releaseAddOn left as the host filled it",
        "buildStamp 2779096485",
        "reserved: 76 bytes, 75 of them not 0",
    };
    EXPECT_EQ(DescribeEntryTable(table, 0xA5), expected);
    // With a fill of 0 an unwritten pointer looks the same as null, so only the pointer set here
    // (entry 4) and the reserved bytes (entry 7) are checked.
    std::memset(&table, 0, sizeof table);
    table.initialize = [](void*) { return NoError; };
    EXPECT_EQ(DescribeEntryTable(table, 0)[4], "initialize set");
    EXPECT_EQ(DescribeEntryTable(table, 0)[7], "reserved: 76 bytes, all 0");
}

TEST(BenchLoader, ListsExactlyWhatAModuleFileExports) {
    const std::vector<std::string> exports = ModuleExports(ProbePath("bench-probe"));
    const auto has = [&exports](const char* name) {
        return std::find(exports.begin(), exports.end(), name) != exports.end();
    };
    EXPECT_TRUE(has("GetExportedFuncAddrs") && has("SetImportedFuncAddrs") && has("ProbeServiceTable"));
    // The probe has no version script: on Linux what it links in binds across modules too, and shows here; a
    // Windows DLL exports only what is marked for export.
    EXPECT_EQ(has("_Z16HostGetAttributeP13API_Attribute"), !TestPlatform::IsWindows);
    EXPECT_FALSE(has("memcpy") || has("dlopen")) << "what the module imports is no export";
    EXPECT_TRUE(std::is_sorted(exports.begin(), exports.end()));
    const std::vector<std::string> without = ModuleExports(ProbePath("bench-probe-no-setimported"));
    EXPECT_EQ(std::find(without.begin(), without.end(), "SetImportedFuncAddrs"), without.end());
    const std::filesystem::path notes = std::filesystem::temp_directory_path() / "bench-exports-notes.txt";
    std::ofstream(notes) << "kein Modul\n";
    EXPECT_THROW(ModuleExports(notes), ModuleError);
    std::filesystem::remove(notes);
}

TEST(BenchLoader, AnOlderHostHandsOverASmallerTableThatSaysItsSize) {
    Host host;
    host.Open(ProbePath("bench-probe"));
    // The probe lets ACAPI_SetServiceTable refuse the table before copying it. That order matters:
    // the copy takes sizeof(API_ServiceTable) bytes and would read past the end of a smaller
    // table.
    host.ActAsOlderHost(6);
    EXPECT_EQ(host.HandOver(), APIERR_BADPARS) << "the probe refuses what does not fit";
    BenchTest::HasLine(host, LineKind::Call,
                       "SetImportedFuncAddrs(an older host's table of 56 bytes, 6 services)");
    EXPECT_EQ(host.Describe(), API_AddOnLoad_Declined) << "it has no table";
    host.ActAsOlderHost(std::nullopt);
    EXPECT_EQ(host.HandOver(), NoError);
    EXPECT_EQ(host.Describe(), API_AddOnLoad_Normal);
    EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("");
}

TEST(BenchLoader, OnlyOneHostAtATime) {
    Host first;
    EXPECT_THROW(Host second, Error);
}

} // namespace
