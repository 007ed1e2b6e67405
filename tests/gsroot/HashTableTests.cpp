#include "MemoryProbe.hpp"

#include <GSRoot/HashTable.hpp>
#include <GSRoot/UniString.hpp>

#include <TestNames.hpp>
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <map>
#include <string>
#include <vector>

using GS::HashTable;
using GS::UniString;

namespace {

// Sends every key to the same probe sequence and tag: lookups must compare keys across many groups.
struct CollidingHasher {
    UInt64 operator()(Int32) const noexcept { return 0x1234; }
};

template <class Table>
auto Snapshot(const Table& table) {
    std::map<std::decay_t<decltype(table.begin()->key)>, std::decay_t<decltype(table.begin()->value)>>
        entries;
    UInt32 visits = 0;
    for (const auto& entry : table) {
        entries.emplace(entry.key, entry.value);
        ++visits;
    }
    EXPECT_EQ(visits, entries.size()) << "an entry was visited twice";
    return entries;
}

TEST(HashTable, AddKeepsTheFirstValue) {
    struct Step {
        Int32 key;
        Int64 value;
        bool added;
    };
    const Step steps[] = {{1, 10, true},  {2, 20, true},   {1, 11, false}, {0, 0, true},
                          {2, 21, false}, {-1, -10, true}, {0, 5, false}};
    HashTable<Int32, Int64> table;
    for (const Step& step : steps) {
        EXPECT_EQ(table.Add(step.key, step.value), step.added) << "key " << step.key;
    }
    EXPECT_EQ(table.GetSize(), 4u);
    EXPECT_EQ(Snapshot(table), (std::map<Int32, Int64>{{-1, -10}, {0, 0}, {1, 10}, {2, 20}}));
}

TEST(HashTable, LookupsTellPresentFromAbsent) {
    HashTable<Int32, Int64> table;
    Int64 out = 77;
    EXPECT_FALSE(table.ContainsKey(1)); // no storage yet
    EXPECT_EQ(table.GetPtr(1), nullptr);
    EXPECT_FALSE(table.Get(1, &out));
    EXPECT_EQ(out, 77);

    table.Add(INT32_MIN, 1);
    table.Add(INT32_MAX, 2);
    EXPECT_TRUE(table.ContainsKey(INT32_MIN));
    EXPECT_FALSE(table.ContainsKey(0));
    ASSERT_NE(table.GetPtr(INT32_MAX), nullptr);
    EXPECT_EQ(*table.GetPtr(INT32_MAX), 2);
    EXPECT_TRUE(table.Get(INT32_MIN, &out));
    EXPECT_EQ(out, 1);
    EXPECT_TRUE(table.Get(INT32_MAX, nullptr));
    EXPECT_FALSE(table.Get(5, nullptr));

    *table.GetPtr(INT32_MAX) = 3;
    for (auto& entry : table) {
        entry.value += 100;
    }
    EXPECT_EQ(*table.GetPtr(INT32_MAX), 103);
    EXPECT_EQ(*table.GetPtr(INT32_MIN), 101);
}

// Through many growths every entry stays findable, iteration sees each once, and the capacity stays a
// power of two that is at most 7/8 full.
TEST(HashTable, GrowsAndKeepsEveryEntry) {
    HashTable<Int32, Int64> table;
    EXPECT_EQ(table.GetCapacity(), 0u);
    std::map<Int32, Int64> expected;
    for (Int32 i = 0; i < 5000; ++i) {
        const Int32 key = (i % 2 == 0 ? i : -i) * 7919;
        ASSERT_TRUE(table.Add(key, i));
        expected.emplace(key, i);
        ASSERT_TRUE(std::has_single_bit(table.GetCapacity()));
        ASSERT_LE(table.GetSize() * 8ull, table.GetCapacity() * 7ull) << "after " << i + 1;
    }
    EXPECT_EQ(table.GetSize(), 5000u);
    EXPECT_EQ(Snapshot(table), expected);
    for (const auto& [key, value] : expected) {
        ASSERT_TRUE(table.ContainsKey(key));
        ASSERT_EQ(*table.GetPtr(key), value);
    }
}

TEST(HashTable, CollidingKeysAreStillTellable) {
    HashTable<Int32, Int64, CollidingHasher> table;
    for (Int32 key = 0; key < 100; ++key) {
        ASSERT_TRUE(table.Add(key, Int64{key} * 2));
    }
    EXPECT_FALSE(table.Add(50, 0));
    for (Int32 key = 0; key < 100; ++key) {
        ASSERT_NE(table.GetPtr(key), nullptr);
        EXPECT_EQ(*table.GetPtr(key), key * 2);
    }
    EXPECT_FALSE(table.ContainsKey(100));
    EXPECT_EQ(Snapshot(table).size(), 100u);
}

TEST(HashTable, ClearReleasesStorage) {
    MemoryProbe probe;
    HashTable<UniString, UniString> table;
    for (int i = 0; i < 100; ++i) {
        table.Add(UniString::Printf("Ebene %d", i), UniString("Wert"));
    }
    table.Clear();
    EXPECT_EQ(table.GetSize(), 0u);
    EXPECT_EQ(table.GetCapacity(), 0u);
    EXPECT_EQ(table.begin(), table.end());
    EXPECT_EQ(probe.LiveAllocationsAdded(), 0);
    EXPECT_TRUE(table.Add("Ebene 1", "neu"));
    EXPECT_EQ(*table.GetPtr("Ebene 1"), "neu");
}

TEST(HashTable, HasValueSemantics) {
    MemoryProbe probe;
    {
        HashTable<UniString, Int32> original;
        for (int i = 0; i < 40; ++i) {
            original.Add(UniString::Printf("Kombination %d", i), i);
        }
        HashTable<UniString, Int32> copy(original);
        *copy.GetPtr("Kombination 3") = -3;
        copy.Add("nur in der Kopie", 1);
        EXPECT_EQ(*original.GetPtr("Kombination 3"), 3);
        EXPECT_FALSE(original.ContainsKey("nur in der Kopie"));
        EXPECT_EQ(copy.GetSize(), 41u);

        HashTable<UniString, Int32> assigned;
        assigned.Add("alt", 0);
        assigned = original;
        const auto& sameObject = assigned;
        assigned = sameObject; // self-assignment keeps the contents
        EXPECT_EQ(Snapshot(assigned), Snapshot(original));

        HashTable<UniString, Int32> moved(std::move(copy));
        EXPECT_EQ(moved.GetSize(), 41u);
        EXPECT_EQ(copy.GetSize(), 0u); // NOLINT(bugprone-use-after-move): the moved-from state is under test
        EXPECT_FALSE(copy.ContainsKey("Kombination 3"));
        original = std::move(moved);
        EXPECT_EQ(original.GetSize(), 41u);
        EXPECT_EQ(moved.GetSize(), 0u); // NOLINT(bugprone-use-after-move): the moved-from state is under test
    }
    EXPECT_EQ(probe.LiveAllocationsAdded(), 0);
}

// A text whose copy takes a block of its own, and which has no move: a key or value whose every copy can
// run out of memory, as the host's strings cannot since they share their text.
struct OwnCopy {
    UniString text;
    explicit OwnCopy(UniString from) : text(std::move(from)) {}
    OwnCopy(const OwnCopy& other) : text(other.text.ToUStr(), other.text.GetLength()) {}
    OwnCopy& operator=(const OwnCopy&) = delete;
    ~OwnCopy() = default;
    bool operator==(const OwnCopy& other) const { return text == other.text; }
    UInt64 GetHashCode() const noexcept { return text.GetHashCode(); }
};

// An Add that fails, whether at the growth's block, while copying entries over, or building the new entry,
// leaves every entry in place and nothing leaked.
struct FailedAdd {
    const char* what;
    int entriesBefore; // 14 fills the first 16 slots to the limit, so the next Add grows
    UInt64 failAllocation;
};

const FailedAdd failedAdds[] = {
    {"growth's block", 14, 1},
    {"the new value during growth", 14, 3},
    {"copy of an old entry during growth", 14, 5},
    {"the new key without growth", 5, 1},
    {"the new value without growth", 5, 2},
};

class HashTableFailedAdd : public testing::TestWithParam<FailedAdd> {};

TEST_P(HashTableFailedAdd, FailedAddKeepsTheTableUnchanged) {
    const FailedAdd& c = GetParam();
    MemoryProbe probe;
    {
        HashTable<OwnCopy, OwnCopy> table;
        std::map<std::u16string, std::u16string> before;
        for (int i = 0; i < c.entriesBefore; ++i) {
            const OwnCopy key(UniString::Printf("Ebene %d", i));
            const OwnCopy value(UniString::Printf("Wert %d", i));
            table.Add(key, value);
            before.emplace(key.text.ToUStr(), value.text.ToUStr());
        }
        const UInt32 capacity = table.GetCapacity();
        const OwnCopy newKey(UniString("neue Ebene"));
        const OwnCopy newValue(UniString("neuer Wert"));
        GS::FailNthAllocation(c.failAllocation);
        EXPECT_THROW(table.Add(newKey, newValue), GS::OutOfMemoryException);
        GS::FailNthAllocation(0);
        EXPECT_EQ(table.GetSize(), static_cast<UInt32>(c.entriesBefore));
        EXPECT_EQ(table.GetCapacity(), capacity);
        EXPECT_FALSE(table.ContainsKey(newKey));
        std::map<std::u16string, std::u16string> after;
        for (const auto& entry : table) {
            after.emplace(entry.key.text.ToUStr(), entry.value.text.ToUStr());
        }
        EXPECT_EQ(after, before);
        EXPECT_TRUE(table.Add(newKey, newValue)); // and it works once memory is back
    }
    EXPECT_EQ(probe.LiveAllocationsAdded(), 0);
}

INSTANTIATE_TEST_SUITE_P(, HashTableFailedAdd, testing::ValuesIn(failedAdds),
                         TestNames::ByMember<&FailedAdd::what>());

// A key or value that lives in the table itself must survive the growths its own Add causes.
TEST(HashTable, AddTakesKeyAndValueFromTheTableItself) {
    MemoryProbe probe;
    {
        const UniString text("ein Wert, der im Speicher der Tabelle liegt");
        HashTable<Int32, UniString> copied;
        copied.Add(0, text);
        for (Int32 i = 1; i < 200; ++i) {
            ASSERT_TRUE(copied.Add(i, *copied.GetPtr(i - 1)));
        }
        EXPECT_EQ(*copied.GetPtr(199), text);

        HashTable<Int32, UniString> moved;
        moved.Add(0, text);
        for (Int32 i = 1; i < 200; ++i) {
            ASSERT_TRUE(moved.Add(i, std::move(*moved.GetPtr(i - 1))));
        }
        EXPECT_EQ(*moved.GetPtr(199), text);

        // Each key is the value of the entry added before it.
        HashTable<UniString, UniString> chain;
        UniString last("Kette");
        chain.Add(last, last + "+");
        for (int i = 0; i < 200; ++i) {
            const UniString& key = *chain.GetPtr(last);
            ASSERT_TRUE(chain.Add(key, key + "+"));
            last = last + "+";
        }
        EXPECT_EQ(chain.GetSize(), 201u);
        EXPECT_TRUE(chain.ContainsKey(last));
    }
    EXPECT_EQ(probe.LiveAllocationsAdded(), 0);
}

// The block of entries is the memory cost: during the last growth old and new storage are held together.
TEST(HashTable, PeakMemoryStaysUnder36BytesAnEntry) {
    constexpr Int32 entryCount = 100000;
    GS::MemoryManager::ResetPeak();
    const Int64 base = GS::MemoryManager::GetStatistics().liveBytes;
    {
        HashTable<Int32, Int64> table;
        for (Int32 key = 1; key <= entryCount; ++key) {
            table.Add(key, key);
        }
        ASSERT_EQ(table.GetSize(), static_cast<UInt32>(entryCount));
    }
    const Int64 peak = GS::MemoryManager::GetStatistics().peakBytes - base;
    EXPECT_LT(static_cast<double>(peak) / entryCount, 36.0) << peak << " bytes at the peak";
}

// A size hint buys the whole storage at once: as many Adds as hinted then allocate nothing.
TEST(HashTable, SizeHintHoldsThatManyEntriesWithoutGrowing) {
    struct Case {
        UInt32 hint;
        UInt32 capacity;
    };
    for (const Case c : {Case{0, 0}, Case{1, 16}, Case{14, 16}, Case{15, 32}, Case{1000, 2048},
                         Case{917504, 1u << 20}, Case{917505, 1u << 21}}) {
        HashTable<Int32, Int64> table(c.hint);
        EXPECT_EQ(table.GetCapacity(), c.capacity) << "hint " << c.hint;
        if (c.hint > 1000)
            continue;
        MemoryProbe probe;
        for (Int32 key = 1; key <= static_cast<Int32>(c.hint); ++key)
            ASSERT_TRUE(table.Add(key, key));
        EXPECT_EQ(table.GetCapacity(), c.capacity) << "hint " << c.hint;
        EXPECT_EQ(probe.LiveAllocationsAdded(), 0) << "hint " << c.hint;
    }
    EXPECT_THROW((HashTable<Int32, Int64>(0xFFFFFFFFu)), GS::OutOfMemoryException);
}

TEST(Hasher, KeepsNeighbouringIntegersInOneGroupWithTagsApart) {
    const GS::Hasher<Int32> hasher;
    for (Int32 first = 0; first < 14 * 20000; first += 14) {
        std::vector<bool> tagSeen(128, false);
        for (Int32 key = first; key < first + 14; ++key) {
            ASSERT_EQ(hasher(key) >> 7, static_cast<UInt64>(first / 14)) << "key " << key;
            const UInt64 tag = hasher(key) & 0x7F;
            ASSERT_FALSE(tagSeen[tag]) << "keys from " << first << " share tag " << tag;
            tagSeen[tag] = true;
        }
    }
    // Beyond the first 2^24 keys a stretch starts elsewhere.
    EXPECT_NE(hasher(1 << 24) >> 7, static_cast<UInt64>((1 << 24) / 14));
}

// Keys spaced so that they all share two groups of the table: slow, but every one is found.
TEST(HashTable, CrowdedKeysAreAllFound) {
    HashTable<Int32, Int32> table;
    constexpr Int32 spacing = 14 * 256;
    std::vector<Int32> keys;
    for (Int32 key = spacing; key < (1 << 24); key += spacing)
        keys.push_back(key);
    for (const Int32 key : keys)
        ASSERT_TRUE(table.Add(key, key / spacing));
    EXPECT_EQ(table.GetSize(), keys.size());
    for (const Int32 key : keys) {
        ASSERT_NE(table.GetPtr(key), nullptr) << key;
        EXPECT_EQ(*table.GetPtr(key), key / spacing);
        EXPECT_FALSE(table.ContainsKey(key + 1));
    }
}

} // namespace
