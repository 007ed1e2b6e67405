// The add-on's global allocation operators, which nothing in the add-on itself calls: each form of new and
// delete, built into the memory probe from the same source file, reaches the host's allocator, and each form
// of new fails as the standard says when the allocator has no memory to give.
#include "MemoryProbe.hpp"

#include <Bench/DynamicLibrary.hpp>
#include <GSRoot/HostSide.hpp>
#include <GSRoot/MemoryManager.hpp>
#include <TestNames.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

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

// Loaded once for the whole program: the forms it lists are the rows of the tests below.
const MemoryProbe& Probe() {
    static const MemoryProbe probe;
    return probe;
}

TEST(AddOnMemoryOperators, TheProbeHasEveryFormOfNewAndDelete) {
    EXPECT_EQ(Probe().Forms().size(), 16u);
}

// A form of new and delete by its place among the probe's forms.
class AddOnMemoryForm : public testing::TestWithParam<std::size_t> {
protected:
    const MemoryProbeForm& form = Probe().Forms()[GetParam()];
};

TEST_P(AddOnMemoryForm, EveryFormOfNewAndDeleteReachesTheHostsAllocator) {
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

// A throwing new throws std::bad_alloc, a nothrow new returns null, and neither leaves a block behind.
TEST_P(AddOnMemoryForm, EveryFormOfNewFailsAsItsKindDoes) {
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

INSTANTIATE_TEST_SUITE_P(, AddOnMemoryForm, testing::Range(std::size_t{0}, Probe().Forms().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             // "new[], delete[]" apart from "new, delete"
                             std::string name = Probe().Forms()[info.param].name;
                             for (std::size_t at; (at = name.find("[]")) != std::string::npos;)
                                 name.replace(at, 2, " array");
                             return TestNames::Of(name);
                         });

} // namespace
