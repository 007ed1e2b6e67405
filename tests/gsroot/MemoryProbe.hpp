// Watches the host allocator across a test: what a piece of code leaves behind is plain to see.
#pragma once

#include <GSRoot/HostSide.hpp>
#include <GSRoot/MemoryManager.hpp>

class MemoryProbe {
public:
    MemoryProbe() : start(GS::MemoryManager::GetStatistics()) {}
    ~MemoryProbe() { GS::FailNthAllocation(0); }

    Int64 LiveAllocationsAdded() const {
        return GS::MemoryManager::GetStatistics().liveAllocations - start.liveAllocations;
    }
    UInt64 AllocationsMade() const {
        return GS::MemoryManager::GetStatistics().allocationCount - start.allocationCount;
    }

private:
    GS::MemoryManager::Statistics start;
};
