// Which allocations count towards the host's armed allocation failure (Host::FailNthAllocation). All of them,
// until the bench's own work is set apart (a Host::BenchWork, which a script's runner holds): then only those
// made while the module's code runs, in a call into the module or a notification of its windows, the host's
// services it calls included. So the n-th allocation is the module's, whatever the bench did for the user
// before it reached the module.
//
// The count goes to GS::MemoryManager while allocations count, and is taken back (the allocations made in
// between subtracted) while they do not; a failure that GS::MemoryManager was given directly is left alone.
//
// Threads: the host's thread.
#pragma once

#include <GSRoot/Definitions.hpp>

#include <vector>

namespace Bench {

class AllocationCounting {
public:
    enum class Party { Module, Bench };

    // The n-th counted allocation from now fails; 0 disarms.
    void Arm(UInt64 n);
    // `party` runs until the matching Leave: nested, the innermost decides.
    void Enter(Party party);
    void Leave();

    // While one lives, `party` runs.
    class Scope {
    public:
        Scope(AllocationCounting& counting, Party party) : counting(counting) { counting.Enter(party); }
        ~Scope() { counting.Leave(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        AllocationCounting& counting;
    };

private:
    bool Counting() const;
    // Hands the count to GS::MemoryManager or takes it back, as Counting() now says.
    void Follow();

    std::vector<Party> running;
    UInt64 toGo = 0;    // counted allocations left until the failing one; 0: none armed
    bool given = false; // GS::MemoryManager holds the count
    UInt64 givenAt = 0; // its allocation count when it was given
};

} // namespace Bench
