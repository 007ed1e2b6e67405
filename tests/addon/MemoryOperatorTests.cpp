// The add-on's global allocation operators, which nothing in the add-on itself calls: each form of new and
// delete, built into the memory probe from the same source file, reaches the host's allocator, and each form
// of new fails as the standard says when the allocator has no memory to give.
#include "MemoryProbe.hpp"

#include <Bench/DynamicLibrary.hpp>
#include <GSRoot/HostSide.hpp>
#include <GSRoot/MemoryManager.hpp>
#include <TableRows.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>

namespace {

// The probe loaded as the host loads a module: its own symbols stay its own.
class MemoryProbe {
public:
    MemoryProbe() : library(QMR_MEMORY_PROBE) {
        auto* list = reinterpret_cast<MemoryProbeFormsProc*>(library.Symbol(MemoryProbeFormsName));
        if (list == nullptr)
            throw std::runtime_error("the memory probe does not export MemoryProbeForms");
        std::size_t count = 0;
        const MemoryProbeForm* first = list(&count);
        forms = std::span<const MemoryProbeForm>(first, count);
    }
    MemoryProbe(const MemoryProbe&) = delete;
    MemoryProbe& operator=(const MemoryProbe&) = delete;

    std::span<const MemoryProbeForm> Forms() const { return forms; }

private:
    Bench::DynamicLibrary library;
    std::span<const MemoryProbeForm> forms;
};

constexpr std::size_t Bytes = 24;

TEST(AddOnMemoryOperators, EveryFormOfNewAndDeleteReachesTheHostsAllocator) {
    const MemoryProbe probe;
    ASSERT_EQ(probe.Forms().size(), 16u);
    for (const MemoryProbeForm& form : probe.Forms()) {
        SCOPED_TRACE(form.name);
        if (!TableRows::Selected(form.name))
            continue;
        const GS::MemoryManager::Statistics before = GS::MemoryManager::GetStatistics();

        bool threw = true;
        void* block = form.allocate(Bytes, &threw);
        const GS::MemoryManager::Statistics allocated = GS::MemoryManager::GetStatistics();
        ASSERT_NE(block, nullptr);
        EXPECT_FALSE(threw);
        EXPECT_EQ(allocated.allocationCount, before.allocationCount + 1) << "new reached the allocator";
        EXPECT_EQ(allocated.liveAllocations, before.liveAllocations + 1);
        if (form.alignment != 0) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % form.alignment, 0u);
        }

        form.release(block, Bytes);
        EXPECT_EQ(GS::MemoryManager::GetStatistics().liveAllocations, before.liveAllocations)
            << "delete reached the allocator";
    }
}

// A throwing new throws std::bad_alloc, a nothrow new returns null, and neither leaves a block behind.
TEST(AddOnMemoryOperators, EveryFormOfNewFailsAsItsKindDoes) {
    const MemoryProbe probe;
    for (const MemoryProbeForm& form : probe.Forms()) {
        SCOPED_TRACE(form.name);
        if (!TableRows::Selected(form.name))
            continue;
        const GS::MemoryManager::Statistics before = GS::MemoryManager::GetStatistics();

        GS::FailNthAllocation(1);
        bool threw = false;
        void* block = form.allocate(Bytes, &threw);
        const bool failureHit = !GS::IsAllocationFailureArmed();
        GS::FailNthAllocation(0);

        EXPECT_TRUE(failureHit) << "the allocation went to the host's allocator";
        EXPECT_EQ(block, nullptr);
        EXPECT_EQ(threw, form.throwsOnFailure);
        EXPECT_EQ(GS::MemoryManager::GetStatistics().liveAllocations, before.liveAllocations);
        if (block != nullptr)
            form.release(block, Bytes);
    }
}

} // namespace
