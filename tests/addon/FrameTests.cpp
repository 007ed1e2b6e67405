// The module's face to the host: its exports, its entry points before and after the hand-over, the
// registration and initialisation steps with their log lines, the routing of menu commands and project
// events, and unloading.
#include "AddOnTestSupport.hpp"

#include <GSRoot/MemoryManager.hpp>
#include <RS/HostSide.hpp>
#include <TestNames.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace AddOnTest;
using Bench::Operation;

namespace {

// The code injected below; the expected log lines spell it out as -5.
constexpr GSErrCode Failure = -5;

// ---------------------------------------------------------------------------------------------------------
// The hand-over of the service table, with tables that no bench host builds: the module loaded as the host
// loads it, and handed a table of the size and stamp a row gives.

int menusRegistered = 0;

// Stands in the table's slot for registering menus. The slot takes a plain function pointer, so
// the count is kept in a variable outside and UsesTheTable resets it.
GSErrCode CountMenu(Int16, Int16, Int32, GSFlags) {
    ++menusRegistered;
    return NoError;
}

// The module without a bench host around it. The constructor fetches the entry points before any
// table is handed over; they point into the library, so `library` must stay open for as long as
// `entries` is used.
struct BareModule {
    std::unique_ptr<Bench::ModuleLibrary> library = Bench::ModuleLibrary::Open(ModulePath());
    API_EntryTable entries{};

    BareModule() { library->GetExportedFuncAddrs()(&entries); }

    // A table of exactly `size` bytes on the heap, so that a read past its end is a read past the block.
    GSErrCode HandOver(UInt32 size, UInt32 stamp) {
        // The table is first built in full and then copied as far as `size` allows. With 8 bytes
        // only the size and the stamp arrive; with 256 bytes more than the module knows, the tail
        // stays 0xAB, which is no usable slot.
        API_ServiceTable known{};
        known.tableSize = size;
        known.interfaceStamp = stamp;
        known.registerMenu = &CountMenu;
        std::vector<unsigned char> table(size, 0xAB);
        std::memcpy(table.data(), &known, std::min<std::size_t>(size, sizeof known));
        // The block is freed on return. UsesTheTable can therefore succeed afterwards only if the
        // module has kept its own copy of the table.
        return library->SetImportedFuncAddrs()(reinterpret_cast<const API_ServiceTable*>(table.data()));
    }

    // Whether the module works with the table handed over: its menus reach the table's slot.
    bool UsesTheTable() {
        // Counts afresh, so that calls from an earlier check do not add up to the three menus
        // expected.
        menusRegistered = 0;
        const GSErrCode registered = entries.registerInterface(nullptr);
        API_AddOnDescription description;
        const Int32 described = entries.describeAddOn(&description);
        return registered == NoError && menusRegistered == 3 && described == API_AddOnLoad_Normal;
    }
};

constexpr UInt32 KnownSize = sizeof(API_ServiceTable);

// Each side checks the other's table before it uses it: the same major version, and at least the slots this
// module was built with. A newer host's longer table is read only as far as the module knows it.
struct HandOverTable {
    const char* name;
    UInt32 size;
    UInt32 stamp;
    GSErrCode result;
};

// The stamp holds the major version above its low 16 bits, so adding 0x10000 changes the major
// version and adding 1 the minor one. A different major version is refused even at the right size.
// With the same major version the size decides: an older minor version passes at full length and
// is refused when it is 100 slots of 8 bytes short.
std::vector<HandOverTable> HandOverTables() {
    return {
        {"this host's table", KnownSize, API_InterfaceStamp, NoError},
        {"a newer minor version's longer table", KnownSize + 256, API_InterfaceStamp + 1, NoError},
        {"an older minor version's table of the same size", KnownSize, API_InterfaceStamp - 1, NoError},
        {"an older host's shorter table", KnownSize - 8 * 100, API_InterfaceStamp - 1, APIERR_BADPARS},
        {"a table of its header alone", 8, API_InterfaceStamp, APIERR_BADPARS},
        {"a newer major version", KnownSize, API_InterfaceStamp + 0x10000, APIERR_BADPARS},
        {"an older major version", KnownSize, API_InterfaceStamp - 0x10000, APIERR_BADPARS},
    };
}

class AddOnHandOverTable : public testing::TestWithParam<HandOverTable> {};

// For a refused table the entry points must behave as if nothing had been handed over, since no
// earlier table exists here to fall back on.
TEST_P(AddOnHandOverTable, TakesOnlyATableThatFitsTheModule) {
    const HandOverTable& c = GetParam();
    BareModule module;

    EXPECT_EQ(module.HandOver(c.size, c.stamp), c.result);
    if (c.result == NoError) {
        EXPECT_TRUE(module.UsesTheTable());
    } else {
        EXPECT_EQ(module.entries.registerInterface(nullptr), APIERR_NOTHANDEDOVER);
        API_AddOnDescription description;
        EXPECT_EQ(module.entries.describeAddOn(&description), API_AddOnLoad_Declined);
    }
}

INSTANTIATE_TEST_SUITE_P(, AddOnHandOverTable, testing::ValuesIn(HandOverTables()),
                         TestNames::ByMember<&HandOverTable::name>());

// A refused table changes nothing: the table handed over before stays in use.
TEST(AddOnHandOver, ARefusedTableLeavesTheEarlierOneInUse) {
    BareModule module;
    ASSERT_EQ(module.HandOver(KnownSize, API_InterfaceStamp), NoError);

    // One slot of 8 bytes short, then no table at all; both are refused while the first table is
    // in use.
    EXPECT_EQ(module.HandOver(KnownSize - 8, API_InterfaceStamp), APIERR_BADPARS);
    EXPECT_EQ(module.library->SetImportedFuncAddrs()(nullptr), APIERR_BADPARS);
    EXPECT_TRUE(module.UsesTheTable());
}

// Open loads the module without handing over the table, unlike Load in the tests below. Each entry
// point is then called and must refuse without registering a menu or a window.
TEST(AddOnEntryPoints, DoNothingBeforeTheServiceTableIsHandedOver) {
    Bench::Host host;
    host.Open(ModulePath());

    EXPECT_EQ(host.Describe(), 0);
    EXPECT_EQ(host.Description().name, "");
    EXPECT_EQ(host.Description().description, "");
    EXPECT_EQ(host.RegisterInterface(), APIERR_NOTHANDEDOVER);
    EXPECT_EQ(host.Initialize(), APIERR_NOTHANDEDOVER);
    EXPECT_EQ(host.Release(), APIERR_NOTHANDEDOVER);
    EXPECT_TRUE(host.Menus().empty());
    EXPECT_TRUE(host.ModelessWindows().empty());
    EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("");
}

TEST(AddOnEntryPoints, DescribeTheAddOnOnceHandedOver) {
    Bench::Host host;
    host.Open(ModulePath());
    ASSERT_EQ(host.HandOver(), 0);

    // 2 once the table is there, against 0 before it.
    EXPECT_EQ(host.Describe(), 2);
    EXPECT_EQ(host.Description().name, "Quillmere");
    EXPECT_EQ(host.Description().description,
              "Ermöglicht das Speichern der aktuellen Ebeneneinstellungen in eine Ebenenkombination.\n\n"
              "Version: 1.0.0");
    EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("");
}

TEST(AddOnEntryPoints, RegisterAndInitializeEverythingTheHostNeeds) {
    Bench::Host host;
    host.Load(ModulePath());

    struct ExpectedMenu {
        Int16 id;
        Int32 placement;
        const char* text;
    };
    const ExpectedMenu expected[] = {
        {PaletteMenu, 12, "Quillmere"},
        {SaveMenu, 6, "Speichern in zuletzt verwendete Ebenenkombination"},
        {DialogMenu, 6, "Quillmere..."},
    };
    for (const ExpectedMenu& menu : expected) {
        const Bench::Menu* registered = host.FindMenu(menu.id);
        // Ends the test at a missing menu, since the lines below dereference the pointer.
        ASSERT_NE(registered, nullptr) << menu.id;
        EXPECT_EQ(registered->promptId, 0);
        EXPECT_EQ(registered->placement, menu.placement) << menu.id;
        EXPECT_EQ(registered->menuFlags, 0u);
        EXPECT_EQ(registered->text, menu.text);
        EXPECT_NE(registered->handler, nullptr) << menu.id;
    }
    // The sum of the eight single events the module reacts to: 0x01, 0x02, 0x04, 0x20, 0x40 and
    // 0x80 give 0xE7, and 0x40000 and 0x80000 give 0xC0000. A newly handled event has to be added
    // here and to EventReactions.
    EXPECT_EQ(host.EventMask(), 0x000C00E7u);

    ASSERT_EQ(host.ModelessWindows().size(), 1u);
    const Bench::ModelessWindow& palette = host.ModelessWindows()[0];
    const GS::Guid guid("E4A229BD-4A98-4205-B5F5-09DF891811E0");
    EXPECT_EQ(palette.guid, guid);
    // The reference is the sum of the GUID's four words. It is compared as unsigned, because as an
    // Int32 it may be negative.
    EXPECT_EQ(static_cast<UInt32>(palette.referenceId),
              guid.GetWord(0) + guid.GetWord(1) + guid.GetWord(2) + guid.GetWord(3));
    EXPECT_EQ(palette.controlFlags, 0x3F7u);
    EXPECT_TRUE(LogLines(host).empty());
    EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("");
}

// Each registration is attempted whatever the earlier ones returned; only the last one's code counts.
struct RegisterFailure {
    const char* failing;
    // How many registrations succeed before the failures begin; `calls` is how many then fail in a
    // row.
    UInt32 passFirst;
    UInt32 calls;
    GSErrCode expectedResult;
    std::vector<std::string> expectedLog;
};

// A failure of the first or second menu is logged but returns 0, because the third registration
// succeeds after it. Only the rows in which the third one fails return -5.
std::vector<RegisterFailure> RegisterFailures() {
    return {
        {"first", 0, 1, 0, {"QMR: RegisterInterface() ACAPI_Register_Menu PALETTE failed with err: -5"}},
        {"second", 1, 1, 0, {"QMR: RegisterInterface() ACAPI_Register_Menu SAVE failed with err: -5"}},
        {"third", 2, 1, Failure, {"QMR: RegisterInterface() ACAPI_Register_Menu DIALOG failed with err: -5"}},
        {"all",
         0,
         3,
         Failure,
         {"QMR: RegisterInterface() ACAPI_Register_Menu PALETTE failed with err: -5",
          "QMR: RegisterInterface() ACAPI_Register_Menu SAVE failed with err: -5",
          "QMR: RegisterInterface() ACAPI_Register_Menu DIALOG failed with err: -5"}},
    };
}

class AddOnRegisterFailure : public testing::TestWithParam<RegisterFailure> {};

TEST_P(AddOnRegisterFailure, RegisterInterfaceLogsEachFailedMenuAndReturnsTheLastCode) {
    const RegisterFailure& c = GetParam();
    Bench::Host host;
    host.Open(ModulePath());
    host.HandOver();
    host.Describe();
    host.FailNext(Operation::RegisterMenu, Failure, c.calls, c.passFirst);
    const std::size_t from = host.GetTranscript().Size();

    EXPECT_EQ(host.RegisterInterface(), c.expectedResult);
    // Three attempts in every row, so no failure cuts the sequence short.
    EXPECT_EQ(CountCalls(host, Operation::RegisterMenu, from), 3u);
    EXPECT_EQ(LogLines(host, from), c.expectedLog);
}

INSTANTIATE_TEST_SUITE_P(, AddOnRegisterFailure, testing::ValuesIn(RegisterFailures()),
                         TestNames::ByMember<&RegisterFailure::failing>());

// Initialisation goes on after a failed step, so that a failed menu handler still leaves the palette
// registered; the host hears only the last step's code.
struct InitializeFailure {
    Operation failing;
    // How many calls of the same operation succeed first: 0, 1 and 2 pick the handlers of the
    // palette, save and dialog commands.
    UInt32 passFirst;
    GSErrCode expectedResult;
    const char* expectedLog;
};

// Only the last row expects a failure code, because registering the modeless window is the last
// step; a failure of the steps before it is seen in the log alone.
std::vector<InitializeFailure> InitializeFailures() {
    return {
        {Operation::InstallMenuHandler, 0, 0,
         "QMR: Initialize() ACAPI_Install_MenuHandler PALETTE failed with error: -5"},
        {Operation::InstallMenuHandler, 1, 0,
         "QMR: Initialize() ACAPI_Install_MenuHandler SAVE failed with error: -5"},
        {Operation::InstallMenuHandler, 2, 0,
         "QMR: Initialize() ACAPI_Install_MenuHandler DIALOG failed with error: -5"},
        {Operation::CatchProjectEvent, 0, 0,
         "QMR: Initialize() ACAPI_Notify_CatchProjectEvent failed with error: -5"},
        {Operation::RegisterModelessWindow, 0, Failure,
         "QMR: Initialize() ACAPI_RegisterModelessWindow failed with error: -5"},
    };
}

class AddOnInitializeFailure : public testing::TestWithParam<InitializeFailure> {};

TEST_P(AddOnInitializeFailure, InitializeLogsEachFailedStepAndReturnsTheLastCode) {
    const InitializeFailure& c = GetParam();
    Bench::Host host;
    host.Open(ModulePath());
    host.HandOver();
    host.Describe();
    host.RegisterInterface();
    // Exactly one call fails, after `passFirst` good ones.
    host.FailNext(c.failing, Failure, 1, c.passFirst);
    const std::size_t from = host.GetTranscript().Size();

    EXPECT_EQ(host.Initialize(), c.expectedResult);
    EXPECT_EQ(CountCalls(host, Operation::InstallMenuHandler, from), 3u);
    EXPECT_EQ(CountCalls(host, Operation::CatchProjectEvent, from), 1u);
    EXPECT_EQ(CountCalls(host, Operation::RegisterModelessWindow, from), 1u);
    EXPECT_EQ(LogLines(host, from), std::vector<std::string>{c.expectedLog});
}

INSTANTIATE_TEST_SUITE_P(, AddOnInitializeFailure, testing::ValuesIn(InitializeFailures()),
                         TestNames::ByMember<&InitializeFailure::expectedLog>());

// Which reactions an event value runs, seen from the host: the catalogue read that a refresh makes, the
// question for the current combination that tracking asks, and the list emptied by a reset.
struct EventReaction {
    API_NotifyEventID event;
    bool refreshes;
    bool tracks;
    bool clears;
};

// The last three rows combine bits that each have a reaction of their own: 0x03 is 0x01 with 0x02,
// 0x21 is 0x01 with 0x20, and 0xC0000 is 0x40000 with 0x80000. They must run nothing, because the
// module compares the whole value and does not test single bits.
std::vector<EventReaction> EventReactions() {
    return {
        {0x00000001, true, true, false},   {0x00000002, true, true, false},
        {0x00000004, true, true, false},   {0x00000080, true, true, false},
        {0x00000020, false, false, true},  {0x00000040, false, false, true},
        {0x00040000, false, true, false},  {0x00080000, false, true, false},
        {0x00000003, false, false, false}, {0x00000021, false, false, false},
        {0x000C0000, false, false, false},
    };
}

class AddOnProjectEvent : public testing::TestWithParam<EventReaction> {};

TEST_P(AddOnProjectEvent, RunTheReactionsOfTheirExactValue) {
    const EventReaction& c = GetParam();
    Office office = MakeOffice();
    // Done while the Office is still whole: the project is moved into the host on the next line.
    office.project.MakeCurrent(office.draft);
    Bench::Host host(std::move(office.project));
    host.Load(ModulePath());
    // Fills the palette's list beforehand. Without the three rows asserted below, an empty list
    // after the event would not show that the event had cleared it.
    host.SendEvent(RefreshEvent);
    ASSERT_EQ(Palette().List().Rows().size(), 3u);
    Palette().List().ResetCallCounts();
    const std::size_t from = host.GetTranscript().Size();

    ASSERT_EQ(host.SendEvent(c.event), std::optional<GSErrCode>(0));
    EXPECT_EQ(CountCalls(host, Operation::EnumerateAttributes, from, "type 6") > 0, c.refreshes);
    EXPECT_EQ(CountCalls(host, Operation::GetCurrentLayerCombination, from) > 0, c.tracks);
    EXPECT_EQ(Palette().List().Rows().empty(), c.clears);
    // An event without a reaction must not reach the host in any way, not just skip the calls
    // counted above.
    if (!c.refreshes && !c.tracks && !c.clears) {
        EXPECT_EQ(ServiceCallsSince(host, from), 0u);
    }
    EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("");
}

INSTANTIATE_TEST_SUITE_P(, AddOnProjectEvent, testing::ValuesIn(EventReactions()),
                         [](const testing::TestParamInfo<EventReaction>& info) {
                             const EventReaction& c = info.param;
                             return TestNames::Of(Bench::FormatProjectEvent(c.event));
                         });

// The palette does not exist after loading; the first event with a reaction creates it. Tracking
// is enough for that, but it does not show the window.
TEST(AddOnProjectEvents, ThatMatchNoReactionDoNotCreateThePalette) {
    Bench::Host host(MakeOffice().project);
    host.Load(ModulePath());

    host.SendEvent(0x00000003);
    EXPECT_FALSE(Palette().Exists());
    host.SendEvent(TrackEvent);
    EXPECT_TRUE(Palette().Exists());
    EXPECT_FALSE(Palette().IsVisible());
}

TEST(AddOnMenuCommands, AnUnknownMenuIdDoesNothing) {
    Bench::Host host(MakeOffice().project);
    host.Load(ModulePath());
    const Bench::Menu* menu = host.FindMenu(PaletteMenu);
    ASSERT_NE(menu, nullptr);
    const std::size_t from = host.GetTranscript().Size();

    // A value the handler is not expected to return, so that the 0 below must have come from it.
    GSErrCode result = -1;
    // Calls the handler registered for the palette command directly, with an id that belongs to
    // none of the module's three menus.
    host.AsUser([&] {
        const API_MenuParams unknown{12345, 1};
        result = menu->handler(&unknown);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ServiceCallsSince(host, from), 0u);
    EXPECT_FALSE(Palette().Exists());
    EXPECT_TRUE(DG::Driver::WindowRef::All().empty());
}

TEST(AddOnMenuCommands, PaletteCommandTogglesThePaletteAndItsCheckMark) {
    Bench::Host host(MakeOffice().project);
    host.Load(ModulePath());

    EXPECT_EQ(host.RunMenu(PaletteMenu), 0);
    EXPECT_TRUE(Palette().IsVisible());
    EXPECT_EQ(Palette().ShowArgument(), std::optional<Int16>(-32768)) << "shown where the user left it";
    // The item flags follow the window: 2 while the palette is visible, 0 once it is hidden.
    EXPECT_EQ(host.FindMenu(PaletteMenu)->itemFlags, 2u);

    EXPECT_EQ(host.RunMenu(PaletteMenu), 0);
    EXPECT_FALSE(Palette().IsVisible());
    EXPECT_EQ(host.FindMenu(PaletteMenu)->itemFlags, 0u);
    EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("");
}

// The module tells the debug log when the host unloads it without releasing it first.
class AddOnUnloadRelease : public testing::TestWithParam<bool> {};

// The transcript is read from after the release, so only what unloading itself logs is compared.
TEST_P(AddOnUnloadRelease, ReportsAnAbnormalTerminationOnlyWithoutRelease) {
    const bool released = GetParam();
    Bench::Host host;
    host.Load(ModulePath());
    if (released) {
        EXPECT_EQ(host.Release(), 0);
    }
    const std::size_t from = host.GetTranscript().Size();

    host.Unload();
    // The message names the module by its absolute path, whatever form ModulePath returns.
    const std::vector<std::string> expected = {"Abnormal add-on termination (\"" +
                                               std::filesystem::absolute(ModulePath()).string() + "\")"};
    EXPECT_EQ(LogLines(host, from), released ? std::vector<std::string>{} : expected);
}

INSTANTIATE_TEST_SUITE_P(, AddOnUnloadRelease, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return TestNames::Of(info.param ? "released" : "not released");
});

TEST(AddOnUnload, ReleaseWithdrawsThePaletteRegistration) {
    Bench::Host host;
    host.Load(ModulePath());
    // Read before the release, which withdraws the registration it comes from.
    const Int32 reference = host.ModelessWindows().at(0).referenceId;
    const std::size_t from = host.GetTranscript().Size();

    EXPECT_EQ(host.Release(), 0);
    // One call in total, and below one call with this reference: together they show that nothing
    // else was withdrawn.
    ASSERT_EQ(CountCalls(host, Operation::UnregisterModelessWindow, from), 1u);
    EXPECT_EQ(CountCalls(host, Operation::UnregisterModelessWindow, from, "ref " + std::to_string(reference)),
              1u);
}

// Every object of the module, the palette among them, is gone after an unload, however often the host
// loads it again.
TEST(AddOnUnload, RepeatedLoadingLeavesNothingBehind) {
    // A whole life of the module: the event creates and fills the palette, and the command shows
    // it. The host is local, so it is gone too before anything is counted.
    const auto cycle = [] {
        Bench::Host host(MakeOffice().project);
        host.Load(ModulePath());
        host.SendEvent(RefreshEvent);
        host.RunMenu(PaletteMenu);
        host.Release();
        host.Unload();
        EXPECT_FALSE(host.HasFailed()) << host.FailureReason().value_or("");
    };
    // One cycle runs before the counts are taken, so that memory allocated once and kept for later
    // use does not look like a leak.
    cycle();
    const Int64 liveBefore = GS::MemoryManager::GetStatistics().liveAllocations;
    const std::size_t imagesBefore = RSOpenImageCount();
    // Repetition makes a small leak plain: a single allocation left behind per cycle would raise
    // the count by 100.
    for (int i = 0; i < 100; ++i)
        cycle();
    EXPECT_EQ(GS::MemoryManager::GetStatistics().liveAllocations, liveBefore);
    EXPECT_EQ(RSOpenImageCount(), imagesBefore) << "each module removed the resource image it opened";
    EXPECT_TRUE(DG::Driver::WindowRef::All().empty());
}

} // namespace
