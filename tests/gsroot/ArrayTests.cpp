/*
 * Checks GS::Array through its public interface: pushing, indexing, deleting, clearing, copying,
 * moving, sorting, and growth that fails part way. Numbers builds a small array and Contents
 * copies one into a vector, so results compare as whole sequences. Fragile counts its live
 * instances and refuses copies once a budget is spent, which lets a test stop a growth at a chosen
 * step. Heap use is watched by a MemoryProbe created before the code it measures, while
 * GS::FailNthAllocation is armed after the setup whose allocations must succeed.
 */
#include "MemoryProbe.hpp"

#include <GSRoot/Array.hpp>
#include <GSRoot/UniString.hpp>

#include <TestNames.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <vector>

using GS::Array;
using GS::UniString;

namespace {

template <class T>
std::vector<T> Contents(const Array<T>& array) {
    return std::vector<T>(array.begin(), array.end());
}

Array<int> Numbers(std::initializer_list<int> values) {
    Array<int> array;
    for (int value : values) {
        array.Push(value);
    }
    return array;
}

// An element that counts itself alive and whose copy fails once a shared budget is spent.
struct Fragile {
    int value;
    int* alive;
    int* copyBudget;

    Fragile(int v, int* aliveCount, int* budget) : value(v), alive(aliveCount), copyBudget(budget) {
        ++*alive;
    }
    Fragile(const Fragile& other) : value(other.value), alive(other.alive), copyBudget(other.copyBudget) {
        // The check comes before either counter changes. An object whose constructor throws gets
        // no destructor call, so counting it first would leave the live count one too high.
        if (*copyBudget == 0) {
            throw std::runtime_error("copy refused");
        }
        --*copyBudget;
        ++*alive;
    }
    // A move that may throw and that empties its source: growth must not use it, or a failure half-way
    // would leave emptied elements behind.
    // NOLINTNEXTLINE(performance-move-constructor-init,bugprone-exception-escape): copies, throws on purpose
    Fragile(Fragile&& other) noexcept(false) : Fragile(static_cast<const Fragile&>(other)) {
        // Reached only when the copy succeeded. The -1 makes a moved-from element visible to tests
        // that read the values back.
        other.value = -1;
    }
    // Assignment creates no object, so it leaves the live count alone and spends no budget.
    Fragile& operator=(const Fragile&) = default;
    ~Fragile() { --*alive; }
};

struct Deletion {
    UInt32 deleteAt;
    std::vector<int> remaining;
};

// Deletes at the front, inside and at the end of {1, 2, 3, 4}: index 2 removes the 3 and must
// close the gap, giving {1, 2, 4}.
const Deletion deletions[] = {{0, {2, 3, 4}}, {2, {1, 2, 4}}, {3, {1, 2, 3}}};

class ArrayDeletion : public testing::TestWithParam<Deletion> {};

TEST_P(ArrayDeletion, PushIndexAndDelete) {
    const Deletion& c = GetParam();
    Array<int> array = Numbers({1, 2, 3, 4});
    array.Delete(c.deleteAt);
    EXPECT_EQ(Contents(array), c.remaining);
    EXPECT_EQ(array.GetSize(), 3u);
}

INSTANTIATE_TEST_SUITE_P(, ArrayDeletion, testing::ValuesIn(deletions),
                         [](const testing::TestParamInfo<Deletion>& info) {
                             // The index becomes the test's name suffix, so two rows must not
                             // share a deleteAt value: GoogleTest requires unique names.
                             return std::to_string(info.param.deleteAt);
                         });

TEST(Array, BadIndexThrowsAndChangesNothing) {
    Array<int> array = Numbers({1, 2});
    // Index 2 equals the size, the first position past the end. The cast on the next line selects
    // the const overload, which must check its range too.
    EXPECT_THROW(array[2], std::out_of_range);
    EXPECT_THROW(static_cast<const Array<int>&>(array)[7], std::out_of_range);
    EXPECT_THROW(array.Delete(2), std::out_of_range);
    EXPECT_EQ(Contents(array), (std::vector<int>{1, 2}));
    Array<int> empty;
    EXPECT_THROW(empty.Delete(0), std::out_of_range);
}

TEST(Array, ClearDestroysElementsAndReleasesStorage) {
    MemoryProbe probe;
    int alive = 0;
    // Ample for the ten pushes: even if each one regrew the block and copied the older elements,
    // that would take 10 + 45 = 55 copies.
    int budget = 1000;
    Array<Fragile> array;
    for (int i = 0; i < 10; ++i) {
        array.Push(Fragile(i, &alive, &budget));
    }
    EXPECT_EQ(alive, 10);
    EXPECT_GE(array.GetCapacity(), 10u);
    array.Clear();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(array.GetSize(), 0u);
    EXPECT_EQ(array.GetCapacity(), 0u);
    EXPECT_TRUE(array.IsEmpty());
    // The array object still exists here, so a zero balance shows that Clear itself gave the block
    // back, not the destructor.
    EXPECT_EQ(probe.LiveAllocationsAdded(), 0);
    array.Push(Fragile(1, &alive, &budget)); // usable again
    EXPECT_EQ(array[0].value, 1);
}

TEST(Array, HasValueSemantics) {
    MemoryProbe probe;
    {
        Array<UniString> original;
        original.Push(UniString("Keller"));
        original.Push(UniString("Dach"));

        Array<UniString> copy(original);
        // Replacing an element and pushing another in the copy must not show in the original,
        // which keeps its two strings.
        copy[0] = UniString("Erdgeschoss");
        copy.Push(UniString("Garten"));
        EXPECT_EQ(original[0], "Keller");
        EXPECT_EQ(original.GetSize(), 2u);
        EXPECT_FALSE(copy == original);

        Array<UniString> assigned;
        assigned = original;
        const auto& sameObject = assigned;
        assigned = sameObject; // self-assignment keeps the contents
        EXPECT_TRUE(assigned == original);

        Array<UniString> moved(std::move(copy));
        EXPECT_EQ(moved.GetSize(), 3u);
        EXPECT_EQ(copy.GetSize(), 0u); // NOLINT(bugprone-use-after-move): the moved-from state is under test
        EXPECT_EQ(copy.GetCapacity(), 0u);
        original = std::move(moved);
        // Index 2 exists only in the three-element array that came from the copy, so this shows
        // that the old two-element contents were replaced.
        EXPECT_EQ(original[2], "Garten");
        EXPECT_TRUE(moved.IsEmpty()); // NOLINT(bugprone-use-after-move): the moved-from state is under test
    }
    EXPECT_EQ(probe.LiveAllocationsAdded(), 0);
}

TEST(Array, PushOfItsOwnElementSurvivesGrowth) {
    Array<UniString> array;
    array.Push(UniString("erste Ebene, lang genug für einen eigenen Block"));
    // Fills the spare room so that the next push has to grow. If the capacity is already 1 after
    // the first push, the loop adds nothing.
    while (array.GetSize() < array.GetCapacity()) {
        array.Push(UniString("x"));
    }
    const UInt32 capacity = array.GetCapacity();
    array.Push(array[0]); // the argument lives in the block that the growth replaces
    EXPECT_GT(array.GetCapacity(), capacity);
    EXPECT_EQ(array[array.GetSize() - 1], array[0]);
}

TEST(Array, SortsWithTheGivenOrderAndWorksWithAlgorithms) {
    Array<int> array = Numbers({5, 1, 4, 1, 3});
    array.Sort([](int a, int b) { return a > b; });
    EXPECT_EQ(Contents(array), (std::vector<int>{5, 4, 3, 1, 1}));
    EXPECT_EQ(std::accumulate(array.begin(), array.end(), 0), 14);
    // The sorted sequence is 5, 4, 3, 1, 1, so the 3 is found at distance 2 from the start.
    EXPECT_EQ(std::find(array.begin(), array.end(), 3) - array.begin(), 2);
    int sum = 0;
    for (const int value : static_cast<const Array<int>&>(array)) {
        sum += value;
    }
    EXPECT_EQ(sum, 14);

    Array<int> empty;
    empty.Sort([](int a, int b) { return a < b; });
    EXPECT_EQ(empty.begin(), empty.end());
}

// A growth that fails at any of its steps leaves the array exactly as it was, with nothing leaked.
struct FailedGrowth {
    const char* what;
    UInt64 failAllocation; // 0: no allocation fails
    int copyBudget;        // copies of Fragile that succeed
};

// Growing from four elements takes one allocation and five copies: the new element and four old
// ones. A budget of 0 refuses the first copy. A budget of 2 refuses the third, which is an old
// element whether the new one is copied first or last.
const FailedGrowth failedGrowths[] = {
    {"the new block", 1, 100},
    {"the new element's copy", 0, 0},
    {"a copy of an old element", 0, 2},
};

class ArrayFailedGrowth : public testing::TestWithParam<FailedGrowth> {};

TEST_P(ArrayFailedGrowth, FailedGrowthKeepsTheArrayUnchanged) {
    const FailedGrowth& c = GetParam();
    int alive = 0;
    int budget = 100;
    MemoryProbe probe;
    {
        Array<Fragile> array;
        for (int i = 0; i < 4; ++i) {
            array.Push(Fragile(i, &alive, &budget));
        }
        // The push under test must need a new block. With spare room it would skip the steps that
        // the table wants to fail.
        ASSERT_EQ(array.GetSize(), array.GetCapacity());
        // Built before the budget is cut. This constructor spends no budget, but the object counts
        // as alive until the inner scope ends.
        const Fragile extra(99, &alive, &budget);
        budget = c.copyBudget;
        GS::FailNthAllocation(c.failAllocation);
        // The exception type depends on the row: a refused allocation and a refused copy throw
        // different ones.
        EXPECT_ANY_THROW(array.Push(extra));
        // Disarmed before the checks, so that no later allocation can be refused by mistake.
        GS::FailNthAllocation(0);
        budget = 100;
        EXPECT_EQ(array.GetSize(), 4u);
        EXPECT_EQ(array.GetCapacity(), 4u);
        for (UInt32 i = 0; i < 4; ++i) {
            EXPECT_EQ(array[i].value, static_cast<int>(i));
        }
        // Four elements plus extra. A higher count would mean that copies made for the abandoned
        // block were never destroyed.
        EXPECT_EQ(alive, 5);
    }
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(probe.LiveAllocationsAdded(), 0);
}

INSTANTIATE_TEST_SUITE_P(, ArrayFailedGrowth, testing::ValuesIn(failedGrowths),
                         TestNames::ByMember<&FailedGrowth::what>());

TEST(Array, PushWithRoomAllocatesNothing) {
    Array<int> array;
    // Reserve allocates, so it has to run before the probe starts counting and before the failure
    // is armed.
    array.Reserve(8);
    MemoryProbe probe;
    GS::FailNthAllocation(1);
    for (int i = 0; i < 8; ++i) {
        array.Push(i);
    }
    // The failure is still pending after eight pushes, so none of them tried to allocate. The
    // ninth needs a larger block, runs into it, and must leave the size at 8.
    EXPECT_TRUE(GS::IsAllocationFailureArmed());
    EXPECT_EQ(probe.AllocationsMade(), 0u);
    EXPECT_THROW(array.Push(8), GS::OutOfMemoryException);
    EXPECT_EQ(array.GetSize(), 8u);
}

} // namespace
