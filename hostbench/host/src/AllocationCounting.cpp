/*
 * Keeps one armed countdown of allocations right while parties nest: Arm, Enter and Leave change
 * only this object's state, and Follow then moves the countdown into or out of GS::MemoryManager.
 */
#include "AllocationCounting.hpp"

#include <GSRoot/HostSide.hpp>
#include <GSRoot/MemoryManager.hpp>

namespace Bench {

namespace {

UInt64 AllocationsSoFar() {
    return GS::MemoryManager::GetStatistics().allocationCount;
}

} // namespace

void AllocationCounting::Arm(UInt64 n) {
    if (given || n == 0)
        GS::FailNthAllocation(0);
    given = false;
    toGo = n;
    Follow();
}

void AllocationCounting::Enter(Party party) {
    running.push_back(party);
    Follow();
}

void AllocationCounting::Leave() {
    if (!running.empty())
        running.pop_back();
    Follow();
}

bool AllocationCounting::Counting() const {
    return running.empty() || running.back() == Party::Module;
}

// Armed with 5 and taken back after 2 counted allocations, toGo becomes 5 - 2 = 3, which the next
// hand-over continues from.
void AllocationCounting::Follow() {
    if (Counting() && !given && toGo != 0) {
        givenAt = AllocationsSoFar();
        GS::FailNthAllocation(toGo);
        given = true;
    } else if (!Counting() && given) {
        // The failing allocation counts nothing: every one counted since has gone through.
        toGo = GS::IsAllocationFailureArmed() ? toGo - (AllocationsSoFar() - givenAt) : 0;
        GS::FailNthAllocation(0);
        given = false;
    }
}

} // namespace Bench
