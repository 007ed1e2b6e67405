/*
 * Checks the allocator by comparing snapshots of its shared counters taken around each operation,
 * so the exact comparisons hold only while nothing else allocates through it. Blocks from the
 * plain, aligned, throwing and null-returning functions all go back through the same Free. The
 * failure tests arm a countdown that is shared too and must be disarmed before the next test;
 * MemoryProbe's destructor does so even when a test leaves early, and its live count reveals
 * leaks.
 */
#include "MemoryProbe.hpp"

#include <GSRoot/HostSide.hpp>
#include <GSRoot/MemoryManager.hpp>

#include <TestNames.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

// Lets a test see malloc's own failure under AddressSanitizer, which otherwise aborts on a huge request.
extern "C" const char* __asan_default_options() {
    // The sanitizer's runtime finds this function by its name at startup, hence the C linkage and
    // the place outside the unnamed namespace.
    return "allocator_may_return_null=1";
}

using GS::MemoryManager;

namespace {

// The usable size is the platform's to say (at least what was asked for); it is counted on allocation and
// on release alike.
TEST(MemoryManager, CountsEveryBlockByItsUsableSize) {
    const auto before = MemoryManager::GetStatistics();
    void* block = MemoryManager::Allocate(100);
    std::memset(block, 0xAB, 100);
    const auto during = MemoryManager::GetStatistics();
    EXPECT_EQ(during.liveAllocations, before.liveAllocations + 1);
    EXPECT_GE(during.liveBytes, before.liveBytes + 100);
    EXPECT_EQ(during.allocationCount, before.allocationCount + 1);
    EXPECT_GE(during.peakBytes, during.liveBytes);

    MemoryManager::Free(block);
    const auto after = MemoryManager::GetStatistics();
    EXPECT_EQ(after.liveAllocations, before.liveAllocations);
    EXPECT_EQ(after.liveBytes, before.liveBytes);
    // A running total: releasing the block does not take it back.
    EXPECT_EQ(after.allocationCount, before.allocationCount + 1);
}

TEST(MemoryManager, PeakHoldsTheHighestUntilReset) {
    // Without this, a higher peak left by an earlier test could satisfy the check below.
    MemoryManager::ResetPeak();
    const Int64 base = MemoryManager::GetStatistics().liveBytes;
    void* big = MemoryManager::Allocate(1 << 20);
    MemoryManager::Free(big);
    // Read after the release, when the live bytes have dropped again, so only a remembered maximum
    // passes.
    EXPECT_GE(MemoryManager::GetStatistics().peakBytes, base + (1 << 20));

    MemoryManager::ResetPeak();
    const auto reset = MemoryManager::GetStatistics();
    // A reset brings the peak down to what is live now, not to zero.
    EXPECT_EQ(reset.peakBytes, reset.liveBytes);
}

class MemoryManagerAlignment : public testing::TestWithParam<std::size_t> {};

TEST_P(MemoryManagerAlignment, AlignedBlocksHonourTheAlignment) {
    const std::size_t alignment = GetParam();
    MemoryProbe probe;
    void* block = MemoryManager::AllocateAligned(100, alignment);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignment, 0u);
    std::memset(block, 0xAB, 100);
    MemoryManager::Free(block);
    EXPECT_EQ(probe.LiveAllocationsAdded(), 0);
}

INSTANTIATE_TEST_SUITE_P(, MemoryManagerAlignment,
                         testing::Values(std::size_t{1}, std::size_t{8}, std::size_t{64}, std::size_t{4096}),
                         TestNames::ByNumber());

TEST(MemoryManager, AlignmentsThatAreNoPowerOfTwoGiveNoBlock) {
    // 48 is a multiple of 16 but no power of two; it and 0 are refused like exhausted memory, by
    // exception or by null.
    EXPECT_THROW(MemoryManager::AllocateAligned(100, 48), GS::OutOfMemoryException);
    EXPECT_EQ(MemoryManager::AllocateAlignedNoThrow(100, 0), nullptr);
}

TEST(MemoryManager, ZeroBytesStillGiveABlock) {
    MemoryProbe probe;
    void* block = MemoryManager::Allocate(0);
    EXPECT_NE(block, nullptr);
    MemoryManager::Free(block);
    EXPECT_EQ(probe.LiveAllocationsAdded(), 0);
}

TEST(MemoryManager, ExhaustionThrowsOrReturnsNull) {
    // Half the range is beyond any real memory, yet leaves room for a small addition to the size
    // without wrapping round to a small request.
    constexpr std::size_t impossible = std::numeric_limits<std::size_t>::max() / 2;
    MemoryProbe probe;
    try {
        MemoryManager::Allocate(impossible);
        ADD_FAILURE() << "an impossible allocation succeeded";
    } catch (const std::bad_alloc& error) {
        EXPECT_NE(dynamic_cast<const GS::OutOfMemoryException*>(&error), nullptr);
        EXPECT_STREQ(error.what(), "GS::MemoryManager: out of memory");
    }
    EXPECT_EQ(MemoryManager::AllocateNoThrow(impossible), nullptr);
    EXPECT_EQ(probe.LiveAllocationsAdded(), 0);
}

// Which allocation, counted from the arming, fails for each n; every function counts.
struct ArmedFailure {
    UInt64 n;
    int failingCall; // 1-based; 0 = none of the four calls fails
};

// With 5, the four calls use up four counts and the failure stays pending; 0 arms nothing.
const ArmedFailure armedFailures[] = {{1, 1}, {2, 2}, {4, 4}, {5, 0}, {0, 0}};

class MemoryManagerArmedFailure : public testing::TestWithParam<ArmedFailure> {};

TEST_P(MemoryManagerArmedFailure, ArmedFailureHitsTheNthAllocation) {
    const ArmedFailure& c = GetParam();
    MemoryProbe probe;
    GS::FailNthAllocation(c.n);
    EXPECT_EQ(GS::IsAllocationFailureArmed(), c.n != 0);
    std::vector<void*> blocks;
    int failedAt = 0;
    for (int call = 1; call <= 4; ++call) {
        void* block = nullptr;
        switch (call) {
        case 1:
            block = MemoryManager::AllocateNoThrow(16);
            break;
        case 2:
            block = MemoryManager::AllocateAlignedNoThrow(16, 32);
            break;
        default:
            try {
                block = call == 3 ? MemoryManager::Allocate(16) : MemoryManager::AllocateAligned(16, 32);
            } catch (const GS::OutOfMemoryException&) {
            }
        }
        // Only the first failure is recorded.
        if (block == nullptr && failedAt == 0) {
            failedAt = call;
        }
        blocks.push_back(block);
    }
    EXPECT_EQ(failedAt, c.failingCall);
    // Once it has struck, the failure is disarmed; only n = 5 is still waiting here.
    EXPECT_EQ(GS::IsAllocationFailureArmed(), c.n > 4);
    // For n = 5 the very next allocation would otherwise fail.
    GS::FailNthAllocation(0);
    for (void* block : blocks) {
        // Where a call failed, the list holds a null, so Free is given that as well.
        MemoryManager::Free(block);
    }
    EXPECT_EQ(probe.LiveAllocationsAdded(), 0);
}

INSTANTIATE_TEST_SUITE_P(, MemoryManagerArmedFailure, testing::ValuesIn(armedFailures),
                         [](const testing::TestParamInfo<ArmedFailure>& info) {
                             // The number becomes the test's name, so each n may stand in the
                             // table only once.
                             return std::to_string(info.param.n);
                         });

TEST(MemoryManager, DisarmingCancelsAPendingFailure) {
    GS::FailNthAllocation(1);
    GS::FailNthAllocation(0);
    EXPECT_FALSE(GS::IsAllocationFailureArmed());
    // Would throw, and so fail the test, if the first arming were still in force.
    void* block = MemoryManager::Allocate(8);
    MemoryManager::Free(block);
}

TEST(MemoryManager, CountersStayExactUnderConcurrentUse) {
    const auto before = MemoryManager::GetStatistics();
    constexpr int threadCount = 8;
    constexpr int rounds = 2000;
    std::vector<std::thread> threads;
    threads.reserve(threadCount);
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < rounds; ++i) {
                // Sizes run from 16 to 527 bytes, shifted by thread, so threads mix different
                // block sizes.
                void* block = MemoryManager::Allocate(static_cast<std::size_t>(16 + (i + t) % 512));
                MemoryManager::Free(block);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const auto after = MemoryManager::GetStatistics();
    EXPECT_EQ(after.liveAllocations, before.liveAllocations);
    EXPECT_EQ(after.liveBytes, before.liveBytes);
    // 8 threads of 2000 rounds add exactly 16000; a lost update would show as a smaller total.
    EXPECT_EQ(after.allocationCount, before.allocationCount + UInt64{threadCount} * rounds);
}

} // namespace
