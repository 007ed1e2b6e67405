// The host's fault injection for its conversions (<GSRoot/ValueToStr.hpp>): how many of the next calls fail.
#pragma once

#include <GSRoot/Definitions.hpp>

#include <atomic>

namespace GS::detail {

struct ConversionFailures {
    std::atomic<UInt32> numbers{0}; // valuetostr
    std::atomic<UInt32> formats{0}; // UniString::Printf

    static ConversionFailures& Get();
    // Uses one failure of `counter` up; false when none is armed.
    static bool Take(std::atomic<UInt32>& counter) noexcept;
};

} // namespace GS::detail
