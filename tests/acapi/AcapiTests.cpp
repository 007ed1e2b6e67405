// The add-on's side of the service table: each function reaches its slot in the table the host handed over,
// passes its arguments on unchanged and returns the slot's answer.
#include <ACAPI/ACAPI.hpp>

#include <TestNames.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// What the fake host's slots saw, one text a call.
std::vector<std::string>& Calls() {
    // Shared by all tests of the process, so a test that counts calls clears it after handing over
    // its table.
    static std::vector<std::string> calls;
    return calls;
}

// Every fake slot gives this one answer, so a service that returns it has passed on the slot's own
// answer and not one of its own.
constexpr GSErrCode FakeResult = 17;

// Numbers are written in decimal, so a flag given in hex shows up converted in the expected text.
GSErrCode FakeRegisterMenu(Int16 menu, Int16 prompt, Int32 placement, GSFlags flags) {
    Calls().push_back("registerMenu " + std::to_string(menu) + " " + std::to_string(prompt) + " " +
                      std::to_string(placement) + " " + std::to_string(flags));
    return FakeResult;
}

// Never called by the fakes; only its address matters, which the slot compares with the one it
// receives. The same goes for the two handlers below.
GSErrCode FakeMenuHandler(const API_MenuParams*) {
    return NoError;
}

GSErrCode FakeEventHandler(API_NotifyEventID, Int32) {
    return NoError;
}

GSErrCode FakePaletteCallback(Int32, API_PaletteMessageID, UInt8*) {
    return NoError;
}

// A pointer that is not the expected one is written as "?", so the text differs from the expected
// one and the comparison in the test fails. The other fakes mark a wrong pointer the same way.
GSErrCode FakeInstallMenuHandler(Int16 menu, API_MenuCommandHandlerProc* handler) {
    Calls().push_back("installMenuHandler " + std::to_string(menu) +
                      (handler == &FakeMenuHandler ? " handler" : " ?"));
    return FakeResult;
}

GSErrCode FakeCatchProjectEvent(GSFlags mask, API_ProjectEventHandlerProc* handler) {
    Calls().push_back("catchProjectEvent " + std::to_string(mask) +
                      (handler == &FakeEventHandler ? " handler" : " ?"));
    return FakeResult;
}

const GS::Guid PaletteGuid("E4A229BD-4A98-4205-B5F5-09DF891811E0");

// The GUID is compared by value, not by address, and a null pointer is caught before it is read.
GSErrCode FakeRegisterModelessWindow(Int32 reference, API_PaletteControlCallbackProc* callback,
                                     GSFlags control, const GS::Guid* guid) {
    Calls().push_back("registerModelessWindow " + std::to_string(reference) +
                      (callback == &FakePaletteCallback ? " callback " : " ? ") + std::to_string(control) +
                      (guid != nullptr && *guid == PaletteGuid ? " guid" : " ?"));
    return FakeResult;
}

GSErrCode FakeUnregisterModelessWindow(Int32 reference) {
    Calls().push_back("unregisterModelessWindow " + std::to_string(reference));
    return FakeResult;
}

// The item is read through the pointer, so its fields are checked and not its address.
GSErrCode FakeSetMenuItemFlags(const API_MenuItemRef* item, GSFlags flags) {
    Calls().push_back("setMenuItemFlags " + std::to_string(item->menuResID) + " " +
                      std::to_string(item->itemIndex) + " " + std::to_string(flags));
    return FakeResult;
}

// The fakes compare the addresses of these three objects and do not read them, which shows that a
// service passes the caller's own pointer on and not one to a copy.
API_Attribute probeRecord{};
API_AttributeDefExt probeDefs{};
API_AttributeIndex probeIndex = 0;

GSErrCode FakeGetAttribute(API_Attribute* attribute) {
    Calls().push_back(std::string("getAttribute") + (attribute == &probeRecord ? " record" : " ?"));
    return FakeResult;
}

GSErrCode FakeCreateAttribute(API_Attribute* attribute, API_AttributeDefExt* defs) {
    Calls().push_back(std::string("createAttribute") + (attribute == &probeRecord ? " record" : " ?") +
                      (defs == &probeDefs ? " defs" : " ?"));
    return FakeResult;
}

GSErrCode FakeModifyAttribute(API_Attribute* attribute, API_AttributeDefExt* defs) {
    Calls().push_back(std::string("modifyAttribute") + (attribute == &probeRecord ? " record" : " ?") +
                      (defs == &probeDefs ? " defs" : " ?"));
    return FakeResult;
}

GSErrCode FakeGetCurrent(API_AttributeIndex* index) {
    Calls().push_back(std::string("getCurrentLayerCombination") + (index == &probeIndex ? " index" : " ?"));
    return FakeResult;
}

GSErrCode FakeSetCurrent(const API_AttributeIndex* index) {
    Calls().push_back(std::string("setCurrentLayerCombination") + (index == &probeIndex ? " index" : " ?"));
    return FakeResult;
}

// Delivers three records of the type; stops as a host does when the callback asks to.
struct Enumeration {
    // Counts the record on which the callback asked to stop as well, since it is raised before the
    // callback runs.
    int delivered = 0;
    GSErrCode stopCode = NoError;
    bool returned = false;
};
// Global because the slot is a plain function pointer and can carry no state. A test that reads it
// assigns a fresh value first.
Enumeration enumeration;

// Each record is a local of its round in the loop, so the pointer given to the callback is good
// only during that call.
GSErrCode FakeEnumerateAttributes(API_AttrTypeID type, API_AttributeEnumProc* proc, void* userData) {
    Calls().push_back("enumerateAttributes " + std::to_string(type));
    for (API_AttributeIndex index = 1; index <= 3; ++index) {
        API_Attribute record{};
        record.header.typeID = type;
        record.header.index = index;
        ++enumeration.delivered;
        const GSErrCode code = proc(&record, userData);
        if (code != NoError) {
            enumeration.stopCode = code;
            break;
        }
    }
    // Reached only if no exception passed through this function; the exception test relies on that
    // to tell that the host got to its end.
    enumeration.returned = true;
    return FakeResult;
}

// Starts from an all-null table, fills in the size and stamp that the hand-over checks, then every
// slot the tests use. Tests change the returned copy to make their own variants.
API_ServiceTable FullTable() {
    API_ServiceTable table{};
    table.tableSize = sizeof(API_ServiceTable);
    table.interfaceStamp = API_InterfaceStamp;
    table.registerMenu = &FakeRegisterMenu;
    table.installMenuHandler = &FakeInstallMenuHandler;
    table.catchProjectEvent = &FakeCatchProjectEvent;
    table.registerModelessWindow = &FakeRegisterModelessWindow;
    table.unregisterModelessWindow = &FakeUnregisterModelessWindow;
    table.setMenuItemFlags = &FakeSetMenuItemFlags;
    table.getAttribute = &FakeGetAttribute;
    table.enumerateAttributes = &FakeEnumerateAttributes;
    table.createAttribute = &FakeCreateAttribute;
    table.modifyAttribute = &FakeModifyAttribute;
    table.getCurrentLayerCombination = &FakeGetCurrent;
    table.setCurrentLayerCombination = &FakeSetCurrent;
    return table;
}

// One service with a sample call and the exact text its fake slot must record for it. `emptySlot`
// is a plain function pointer, so its lambdas cannot capture anything.
struct Service {
    const char* name;
    std::function<GSErrCode()> call;
    const char* slotSaw;                  // what the fake slot recorded
    void (*emptySlot)(API_ServiceTable&); // takes the service out of a table
};

// The position in this list is the parameter of the AcapiService tests, so a service added here is
// covered by both of them. Two expected texts hold converted flags: 0x000C00E7 is 786432 + 231 =
// 786663, and 0x3F7 is 1015. For the enumeration only the type is recorded, as the slot takes a
// function pointer with user data and not the caller's lambda.
std::vector<Service> EveryService() {
    return {
        {"ACAPI_Register_Menu", [] { return ACAPI_Register_Menu(32500, 0, 12, 0); },
         "registerMenu 32500 0 12 0", [](API_ServiceTable& t) { t.registerMenu = nullptr; }},
        {"ACAPI_Install_MenuHandler", [] { return ACAPI_Install_MenuHandler(32501, &FakeMenuHandler); },
         "installMenuHandler 32501 handler", [](API_ServiceTable& t) { t.installMenuHandler = nullptr; }},
        {"ACAPI_Notify_CatchProjectEvent",
         [] { return ACAPI_Notify_CatchProjectEvent(0x000C00E7, &FakeEventHandler); },
         "catchProjectEvent 786663 handler", [](API_ServiceTable& t) { t.catchProjectEvent = nullptr; }},
        {"ACAPI_RegisterModelessWindow",
         [] { return ACAPI_RegisterModelessWindow(-7, &FakePaletteCallback, 0x3F7, PaletteGuid); },
         "registerModelessWindow -7 callback 1015 guid",
         [](API_ServiceTable& t) { t.registerModelessWindow = nullptr; }},
        {"HostUnregisterModelessWindow", [] { return HostUnregisterModelessWindow(-7); },
         "unregisterModelessWindow -7", [](API_ServiceTable& t) { t.unregisterModelessWindow = nullptr; }},
        {"HostSetMenuItemFlags",
         [] {
             // The item is a temporary, which is enough because the slot reads it during the call.
             return HostSetMenuItemFlags(API_MenuItemRef{32500, 1}, 2);
         },
         "setMenuItemFlags 32500 1 2", [](API_ServiceTable& t) { t.setMenuItemFlags = nullptr; }},
        {"HostGetAttribute", [] { return HostGetAttribute(&probeRecord); }, "getAttribute record",
         [](API_ServiceTable& t) { t.getAttribute = nullptr; }},
        {"HostEnumerateAttributes", [] { return HostEnumerateAttributes(6, [](API_Attribute&) {}); },
         "enumerateAttributes 6", [](API_ServiceTable& t) { t.enumerateAttributes = nullptr; }},
        {"HostCreateAttribute", [] { return HostCreateAttribute(&probeRecord, &probeDefs); },
         "createAttribute record defs", [](API_ServiceTable& t) { t.createAttribute = nullptr; }},
        {"HostModifyAttribute", [] { return HostModifyAttribute(&probeRecord, &probeDefs); },
         "modifyAttribute record defs", [](API_ServiceTable& t) { t.modifyAttribute = nullptr; }},
        {"HostGetCurrentLayerCombination", [] { return HostGetCurrentLayerCombination(&probeIndex); },
         "getCurrentLayerCombination index",
         [](API_ServiceTable& t) { t.getCurrentLayerCombination = nullptr; }},
        {"HostSetCurrentLayerCombination", [] { return HostSetCurrentLayerCombination(&probeIndex); },
         "setCurrentLayerCombination index",
         [](API_ServiceTable& t) { t.setCurrentLayerCombination = nullptr; }},
    };
}

// The module's copy of the table lives as long as the process; each check of the state before any hand-over
// runs in a fresh child process so that the order of the tests does not matter.
TEST(AcapiDeathTest, EveryServiceAnswersMissingServiceBeforeTheHandOver) {
    // The child's verdict comes back as its exit code, 0 only if every service answered that it is
    // missing and no fake slot was reached. GoogleTest runs suites whose names end in DeathTest
    // ahead of the others, so a forked child does not inherit a table handed over by them.
    EXPECT_EXIT(
        {
            bool allMissing = !ACAPI_IsServiceTableHandedOver();
            for (const Service& service : EveryService())
                allMissing = allMissing && service.call() == APIERR_MISSINGSERVICE;
            std::exit(allMissing && Calls().empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// FullTable's slots, in a block of `size` bytes that says it has `size` bytes and the stamp given.
std::vector<unsigned char> TableOf(UInt32 size, UInt32 stamp) {
    API_ServiceTable table = FullTable();
    table.tableSize = size;
    table.interfaceStamp = stamp;
    // The block is exactly as long as it claims, so reading beyond the claimed size leaves the
    // buffer. In a longer table, the bytes past the known slots keep the filler 0xAB.
    std::vector<unsigned char> bytes(size, 0xAB);
    // The smaller of the two sizes is copied: a shorter table is cut off, and a longer one does
    // not read past the local struct.
    std::memcpy(bytes.data(), &table, std::min<std::size_t>(size, sizeof table));
    return bytes;
}

// Looks at the bytes in place, so the vector must outlive the pointer, and fields beyond the
// table's claimed size must not be read through it.
const API_ServiceTable* AsTable(const std::vector<unsigned char>& bytes) {
    return reinterpret_cast<const API_ServiceTable*>(bytes.data());
}

// Needs a process without a table, since an earlier one would stay in use after the refusal. A
// table eight bytes short and a null pointer are both refused, and a service is then called to
// show that nothing was taken over.
TEST(AcapiDeathTest, ARefusedTableIsNotHandedOver) {
    EXPECT_EXIT(
        {
            const std::vector<unsigned char> shorter =
                TableOf(sizeof(API_ServiceTable) - 8, API_InterfaceStamp);
            const bool refused = ACAPI_SetServiceTable(AsTable(shorter)) == APIERR_BADPARS &&
                                 ACAPI_SetServiceTable(nullptr) == APIERR_BADPARS;
            const bool unused = !ACAPI_IsServiceTableHandedOver() &&
                                HostGetAttribute(&probeRecord) == APIERR_MISSINGSERVICE && Calls().empty();
            std::exit(refused && unused ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// The rule of a versioned table: the same major version, and at least the slots this side knows; a refused
// table leaves the one handed over before in use.
struct TableVersion {
    // Names the test case in the output.
    const char* name;
    UInt32 size;
    UInt32 stamp;
    bool taken;
};

std::vector<TableVersion> TableVersions() {
    // The rows vary size and stamp around what this side was built with. Adding 1 to the stamp
    // changes the minor version, adding 0x10000 the major one; a longer table with a newer minor
    // version is still taken.
    constexpr UInt32 known = sizeof(API_ServiceTable);
    return {
        {"the same version", known, API_InterfaceStamp, true},
        {"a newer minor version, longer", known + 64, API_InterfaceStamp + 1, true},
        {"an older minor version, shorter", known - 8, API_InterfaceStamp - 1, false},
        {"no slots at all", 8, API_InterfaceStamp, false},
        {"another major version", known, API_InterfaceStamp + 0x10000, false},
    };
}

class AcapiTableVersion : public testing::TestWithParam<TableVersion> {};

TEST_P(AcapiTableVersion, TheTablesSizeAndStampDecideWhetherItIsTaken) {
    const TableVersion& c = GetParam();
    API_ServiceTable earlier = FullTable();
    // The empty slot tells the two tables apart: the new one answers with FakeResult, while the
    // earlier one, if still in use, answers that the service is missing.
    earlier.getAttribute = nullptr;
    // An assertion, because the rest says nothing unless the earlier table is really in use.
    ASSERT_EQ(ACAPI_SetServiceTable(&earlier), NoError);
    const std::vector<unsigned char> table = TableOf(c.size, c.stamp);

    EXPECT_EQ(ACAPI_SetServiceTable(AsTable(table)), c.taken ? NoError : APIERR_BADPARS);
    Calls().clear();
    EXPECT_EQ(HostGetAttribute(&probeRecord), c.taken ? FakeResult : APIERR_MISSINGSERVICE);
    // True in every case: a refusal does not undo the earlier hand-over.
    EXPECT_TRUE(ACAPI_IsServiceTableHandedOver());
}

INSTANTIATE_TEST_SUITE_P(, AcapiTableVersion, testing::ValuesIn(TableVersions()),
                         TestNames::ByMember<&TableVersion::name>());

// A service by its place in EveryService, so that a test can reach the others too.
class AcapiService : public testing::TestWithParam<std::size_t> {
protected:
    // Must be declared before `service`, which refers into it; members are initialised in the
    // order of their declaration.
    const std::vector<Service> services = EveryService();
    const Service& service = services.at(GetParam());
};

// Builds the list anew for the name, as no fixture object exists when the tests are named.
std::string ServiceName(const testing::TestParamInfo<std::size_t>& info) {
    return TestNames::Of(EveryService().at(info.param).name);
}

TEST_P(AcapiService, EachServiceReachesItsSlotWithItsArgumentsAndReturnsItsAnswer) {
    const API_ServiceTable table = FullTable();
    ACAPI_SetServiceTable(&table);
    EXPECT_TRUE(ACAPI_IsServiceTableHandedOver());
    // Cleared after the hand-over, so that the single call expected below is the service's own.
    Calls().clear();
    EXPECT_EQ(service.call(), FakeResult);
    // An assertion and not an expectation, as the next line reads the first element.
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0], service.slotSaw);
}

// A service that still read the host's table would find the null slot set here and not return
// FakeResult.
TEST(Acapi, TheModuleKeepsACopyOfTheTable) {
    API_ServiceTable table = FullTable();
    ACAPI_SetServiceTable(&table);
    table.getAttribute = nullptr; // the host's own table may change or go; the copy is what counts
    Calls().clear();
    EXPECT_EQ(HostGetAttribute(&probeRecord), FakeResult);
    EXPECT_EQ(Calls().size(), 1u);
}

// The missing slot must be noticed before any call: the answer is the error and no other slot has
// recorded anything.
TEST_P(AcapiService, AnEmptySlotAnswersMissingServiceAndTouchesNothingElse) {
    API_ServiceTable table = FullTable();
    service.emptySlot(table);
    ACAPI_SetServiceTable(&table);
    Calls().clear();
    EXPECT_EQ(service.call(), APIERR_MISSINGSERVICE);
    EXPECT_TRUE(Calls().empty());
    // The next service in the list, wrapping round at the end: of twelve, index 11 takes index 0.
    // It is never the emptied one.
    const std::size_t other = (GetParam() + 1) % services.size();
    EXPECT_EQ(services[other].call(), FakeResult) << "the other slots still work";
}

// The range excludes its end, so the parameters are exactly the valid positions in the list.
INSTANTIATE_TEST_SUITE_P(, AcapiService, testing::Range(std::size_t{0}, EveryService().size()), ServiceName);

// The callback throws on the second of three records. The fake must then receive a code other than
// NoError, stop after two deliveries and return normally, and only afterwards may the exception
// reach the caller.
TEST(Acapi, AnExceptionFromTheEnumerationCallbackComesOutAfterTheHostReturned) {
    const API_ServiceTable table = FullTable();
    ACAPI_SetServiceTable(&table);
    // Clears what earlier enumerations left, since the counts are compared below.
    enumeration = Enumeration{};
    std::vector<API_AttributeIndex> seen;
    bool hostHadReturned = false;
    try {
        HostEnumerateAttributes(API_LayerID, [&](API_Attribute& record) {
            seen.push_back(record.header.index);
            if (record.header.index == 2)
                throw std::out_of_range("Ebene 2 ist kaputt");
        });
        // Reached only if the call returned without throwing.
        ADD_FAILURE() << "the exception was lost";
    } catch (const std::out_of_range& error) {
        // Read in the handler, at the moment the exception arrives, to show that the host's
        // function had already finished.
        hostHadReturned = enumeration.returned;
        EXPECT_STREQ(error.what(), "Ebene 2 ist kaputt");
    }
    EXPECT_TRUE(hostHadReturned) << "the exception must not pass through the host";
    EXPECT_EQ(enumeration.delivered, 2) << "the host was asked to stop";
    EXPECT_NE(enumeration.stopCode, NoError);
    EXPECT_EQ(seen, (std::vector<API_AttributeIndex>{1, 2}));
}

// The callback returns nothing, so the service itself must answer NoError for each record; any
// other code would end the fake's loop before the third. The slot's FakeResult, though not
// NoError, comes back unchanged.
TEST(Acapi, TheEnumerationCallbackSeesEveryRecordAndTheHostsAnswerComesBack) {
    const API_ServiceTable table = FullTable();
    ACAPI_SetServiceTable(&table);
    enumeration = Enumeration{};
    std::vector<API_AttributeIndex> seen;
    EXPECT_EQ(HostEnumerateAttributes(API_LayerCombID,
                                      [&](API_Attribute& record) { seen.push_back(record.header.index); }),
              FakeResult);
    EXPECT_EQ(seen, (std::vector<API_AttributeIndex>{1, 2, 3}));
    EXPECT_EQ(enumeration.stopCode, NoError);
}

} // namespace
