// The resource manager's lookups, on images opened from records in memory: what is found, what is not,
// that a failed lookup leaves the caller's outputs alone, and that a closed image is gone.

#include <RS/HostSide.hpp>
#include <RS/RS.hpp>
#include <RS/ResourceRecords.hpp>

#include <GSRoot/UniString.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <tuple>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The eight-byte PNG signature and one byte more; the fixture drops that last byte to get a second
// icon that differs from the first.
const Bytes Png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 1};

// Records and the image opened from them; the image is closed when the fixture ends.
class InMemoryImage : public testing::Test {
protected:
    void SetUp() override {
        // The records hold bare pointers into the Bytes members below. Those are initialized when
        // the fixture is constructed, before SetUp runs, and must not be resized or reassigned
        // while the records are in use.
        records = {
            {RS::StringListType, 31031, 1033, nullptr, header.data(), header.size()},
            {RS::StringListType, 32000, 1033, nullptr, names.data(), names.size()},
            {RS::StringListType, 32000, 1031, nullptr, other.data(), other.size()},
            {RS::StringListType, 32001, 1033, nullptr, broken.data(), broken.size()},
            {RS::IconType, 10001, 1033, "I10001&96", small.data(), small.size()},
            {RS::IconType, 10001, 1033, "I10001&192", large.data(), large.size()},
        };
        module = RSOpenResourceRecords(records.data(), records.size());
        ASSERT_NE(module, InvalidResModule);
    }

    // Runs even when SetUp failed; module is then InvalidResModule, which the call has to accept,
    // as the test of closed images checks.
    void TearDown() override { RSRemoveModuleImageCache(module); }

    Bytes header = RS::WriteStringListResource({"Ebenenkombination"});
    // The strings cover umlauts, line breaks, a percent sign that must come back as it is, and an
    // empty string, which has to count as found.
    Bytes names = RS::WriteStringListResource({"Quillmere", "Größe\n\nVersion: %s", ""});
    Bytes other = RS::WriteStringListResource({"anders"});
    // A list whose count is right but whose one string lacks its NUL: stored as it is, refused when read.
    Bytes broken = {1, 0, 0, 0, 'x'};
    Bytes small = RS::WriteIconResource(Png);
    Bytes large = RS::WriteIconResource(Bytes(Png.begin(), Png.end() - 1));
    std::vector<RSRecord> records;
    GSResModule module = InvalidResModule;
};

TEST_F(InMemoryImage, FindsEachRecordByTypeIdAndLanguage) {
    const void* data = nullptr;
    std::size_t size = 0;
    ASSERT_TRUE(RSGetResource(module, RS::StringListType, 32000, 1031, &data, &size));
    EXPECT_EQ(Bytes(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size),
              other);
    // The image holds a copy: the caller's records may change or go.
    const Bytes original = names;
    // Overwrites in place, so the pointer in records stays valid and now leads to zeros; an image
    // that had kept the pointer would return those.
    std::fill(names.begin(), names.end(), 0);
    ASSERT_TRUE(RSGetResource(module, RS::StringListType, 32000, 1033, &data, &size));
    EXPECT_EQ(Bytes(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size),
              original);
    // Two icon resolutions share the id: the lookup by id gives the first one listed.
    ASSERT_TRUE(RSGetResource(module, RS::IconType, 10001, 1033, &data, &size));
    EXPECT_EQ(size, small.size());
}

TEST_F(InMemoryImage, FindsIconsByName) {
    const void* data = nullptr;
    std::size_t size = 0;
    // A lookup by id 10001 does not reach this icon, as the first record listed with that id wins;
    // the name is what leads to it.
    ASSERT_TRUE(RSGetResourceByName(module, RS::IconType, "I10001&192", 1033, &data, &size));
    EXPECT_EQ(Bytes(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size),
              large);
    ASSERT_TRUE(RSGetResourceByName(module, RS::IconType, "I10001&96", 1033, &data, &size));
    EXPECT_EQ(size, small.size());
}

TEST_F(InMemoryImage, FailedLookupsLeaveTheOutputsAlone) {
    struct Lookup {
        const char* name;
        std::function<bool(const void**, std::size_t*)> run;
    };
    const GSResModule m = module;
    // A row differs from a stored record in one respect: list 31031, for instance, exists only in
    // 1033 and is asked for in 1031. The empty name is tried on string lists, whose names are
    // null, and a null name must not match an empty one.
    const std::vector<Lookup> lookups = {
        {"unknown id", [&](auto d, auto s) { return RSGetResource(m, RS::StringListType, 1, 1033, d, s); }},
        {"unknown type", [&](auto d, auto s) { return RSGetResource(m, RS::AlertType, 32000, 1033, d, s); }},
        {"other language",
         [&](auto d, auto s) { return RSGetResource(m, RS::StringListType, 31031, 1031, d, s); }},
        {"unknown module",
         [&](auto d, auto s) { return RSGetResource(m + 1000, RS::StringListType, 32000, 1033, d, s); }},
        {"no module",
         [&](auto d, auto s) {
             return RSGetResource(InvalidResModule, RS::StringListType, 32000, 1033, d, s);
         }},
        {"unknown name",
         [&](auto d, auto s) { return RSGetResourceByName(m, RS::IconType, "I10001&144", 1033, d, s); }},
        {"name of another type",
         [&](auto d, auto s) { return RSGetResourceByName(m, RS::StringListType, "I10001&96", 1033, d, s); }},
        {"empty name finds no unnamed record",
         [&](auto d, auto s) { return RSGetResourceByName(m, RS::StringListType, "", 1033, d, s); }},
        {"null name",
         [&](auto d, auto s) { return RSGetResourceByName(m, RS::IconType, nullptr, 1033, d, s); }},
    };
    for (const Lookup& lookup : lookups) {
        // Preset to the address of a local object, which lies in no image, and to a nonzero size,
        // so that clearing the outputs on failure would show up as well.
        const void* data = &lookups;
        std::size_t size = 4711;
        EXPECT_FALSE(lookup.run(&data, &size)) << lookup.name;
        EXPECT_EQ(data, &lookups) << lookup.name;
        EXPECT_EQ(size, 4711u) << lookup.name;
    }
    const void* data = nullptr;
    std::size_t size = 0;
    EXPECT_FALSE(RSGetResource(module, RS::StringListType, 32000, 1033, nullptr, &size));
    EXPECT_FALSE(RSGetResource(module, RS::StringListType, 32000, 1033, &data, nullptr));
}

TEST_F(InMemoryImage, ReadsStringsOfAListByIndex) {
    // Indexes start at 1. The call takes no language: of the two lists with id 32000, the one in
    // 1033, listed first in the records, is expected.
    const std::vector<std::tuple<GSResID, Int32, const char*>> found = {
        {31031, 1, "Ebenenkombination"},
        {32000, 1, "Quillmere"},
        {32000, 2, "Größe\n\nVersion: %s"},
        {32000, 3, ""},
    };
    for (const auto& [list, index, expected] : found) {
        // Preset so that the empty string at index 3 proves to be written, not left over from an
        // untouched text.
        GS::UniString text("vorher");
        EXPECT_TRUE(RSGetIndString_ParamAdapter(&text, list, index, module)) << list << "/" << index;
        EXPECT_EQ(text.ToUtf8(), expected);
    }
    // List 32000 holds three strings, so 4 is the first index past the end. List 32001 was
    // accepted when the image was opened; its missing NUL matters only here, when a string is
    // read.
    const std::vector<std::tuple<const char*, GSResID, Int32, GSResModule>> missing = {
        {"index 0", 32000, 0, module},
        {"negative index", 32000, -1, module},
        {"index past the last string", 32000, 4, module},
        {"unknown list", 32002, 1, module},
        {"malformed list", 32001, 1, module},
        {"unknown module", 32000, 1, module + 1000},
        {"no module", 32000, 1, InvalidResModule},
    };
    for (const auto& [name, list, index, where] : missing) {
        GS::UniString text("vorher");
        EXPECT_FALSE(RSGetIndString_ParamAdapter(&text, list, index, where)) << name;
        EXPECT_EQ(text.ToUtf8(), "vorher") << name;
    }
    EXPECT_FALSE(RSGetIndString_ParamAdapter(nullptr, 32000, 1, module));
}

TEST_F(InMemoryImage, ClosedImageIsGoneAndItsHandleNotReused) {
    // The counts below are relative to this value, as the fixture's own image is already open.
    const std::size_t openBefore = RSOpenImageCount();
    const GSResModule reopened = RSOpenResourceRecords(records.data(), records.size());
    ASSERT_NE(reopened, InvalidResModule);
    EXPECT_NE(reopened, module);
    EXPECT_EQ(RSOpenImageCount(), openBefore + 1);
    RSRemoveModuleImageCache(reopened);
    EXPECT_EQ(RSOpenImageCount(), openBefore);
    const void* data = nullptr;
    std::size_t size = 0;
    EXPECT_FALSE(RSGetResource(reopened, RS::StringListType, 32000, 1033, &data, &size));
    // The other image is untouched, and closing twice, or closing nothing, does no harm.
    EXPECT_TRUE(RSGetResource(module, RS::StringListType, 32000, 1033, &data, &size));
    RSRemoveModuleImageCache(reopened);
    RSRemoveModuleImageCache(InvalidResModule);
    EXPECT_EQ(RSOpenImageCount(), openBefore);
    const GSResModule third = RSOpenResourceRecords(records.data(), records.size());
    // A handle kept after closing must not lead to an image opened later, so its number may not
    // come back.
    EXPECT_NE(third, reopened);
    RSRemoveModuleImageCache(third);
}

TEST(InMemoryImageOpening, RefusesInconsistentRecords) {
    const Bytes good = RS::WriteStringListResource({"a"});
    const Bytes countMismatch = {9, 0, 0, 0, 'a', 0};
    // Three bytes cannot hold the four-byte count that starts a list. The fixture's two icons also
    // share type, id and language, yet open because their names differ; in the last case the names
    // are equal too.
    const std::vector<std::pair<const char*, std::vector<RSRecord>>> cases = {
        {"record shorter than its count",
         {{RS::StringListType, 1, 1033, nullptr, countMismatch.data(), countMismatch.size()}}},
        {"record without a count", {{RS::StringListType, 1, 1033, nullptr, good.data(), 3}}},
        {"null record data", {{RS::StringListType, 1, 1033, nullptr, nullptr, 8}}},
        {"same type, id and language twice",
         {{RS::StringListType, 1, 1033, nullptr, good.data(), good.size()},
          {RS::StringListType, 1, 1033, nullptr, good.data(), good.size()}}},
        {"same name twice",
         {{RS::IconType, 1, 1033, "I1&96", good.data(), good.size()},
          {RS::IconType, 1, 1033, "I1&96", good.data(), good.size()}}},
    };
    for (const auto& [name, records] : cases) {
        EXPECT_EQ(RSOpenResourceRecords(records.data(), records.size()), InvalidResModule) << name;
    }
    EXPECT_EQ(RSOpenResourceRecords(nullptr, 1), InvalidResModule);
    // No records at all make a valid, empty image, while a null array with a count of 1 is
    // refused. So this handle has to be closed like the others.
    const GSResModule empty = RSOpenResourceRecords(nullptr, 0);
    EXPECT_NE(empty, InvalidResModule);
    RSRemoveModuleImageCache(empty);
}

// Opening, reading and closing from several threads at once, while one image stays open for all of them:
// the lock inside must keep the set of images whole (the sanitizer builds watch this).
TEST(InMemoryImageThreads, ConcurrentOpenReadAndClose) {
    const Bytes list = RS::WriteStringListResource({"Ebenenkombination"});
    // The threads open their images from this one record and only read it. It points into list, so
    // both must outlive the threads.
    const RSRecord record{RS::StringListType, 31031, 1033, nullptr, list.data(), list.size()};
    const GSResModule shared = RSOpenResourceRecords(&record, 1);
    ASSERT_NE(shared, InvalidResModule);
    std::atomic<int> failures = 0;
    constexpr int threadCount = 8;
    std::vector<std::thread> threads;
    threads.reserve(threadCount);
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                const GSResModule own = RSOpenResourceRecords(&record, 1);
                GS::UniString text;
                // The second read overwrites the text of the first, so the comparison checks what
                // shared gave.
                const bool fine =
                    own != InvalidResModule && RSGetIndString_ParamAdapter(&text, 31031, 1, own) &&
                    RSGetIndString_ParamAdapter(&text, 31031, 1, shared) && text == "Ebenenkombination";
                // Adds at most 1 per round, so 8 threads of 200 rounds give at most 1600. The
                // counter has to be atomic, as the threads add to it at the same time.
                failures += fine ? 0 : 1;
                RSRemoveModuleImageCache(own);
            }
        });
    }
    for (std::thread& thread : threads) {
        // Must come before the check and the closing of shared: a thread still running could add a
        // failure or find the shared image gone.
        thread.join();
    }
    EXPECT_EQ(failures, 0);
    RSRemoveModuleImageCache(shared);
}

} // namespace
