#include "Platform.hpp"

#include <Bench/FloatingPointMode.hpp>

#include <cfenv>
#include <cstdio>

namespace Bench {

namespace {

// MXCSR bits 0-5 are sticky exception flags that ordinary arithmetic sets: they are no mode.
constexpr unsigned MxcsrFlags = 0x3F;

std::string Hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

} // namespace

FloatingPointMode FloatingPointMode::Capture() {
    FloatingPointMode mode;
    mode.rounding = std::fegetround();
    mode.trapping = Platform::TrappingExceptions();
#if defined(__x86_64__)
    mode.sseControl = __builtin_ia32_stmxcsr() & ~MxcsrFlags;
    unsigned short word = 0;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    mode.x87Control = word;
#endif
    return mode;
}

std::optional<std::string> FloatingPointMode::DifferenceFrom(const FloatingPointMode& before) const {
    const struct {
        const char* what;
        unsigned was;
        unsigned is;
    } parts[] = {
        {"the rounding mode", static_cast<unsigned>(before.rounding), static_cast<unsigned>(rounding)},
        {"the trapping floating-point exceptions", static_cast<unsigned>(before.trapping),
         static_cast<unsigned>(trapping)},
        {"the SSE control word (MXCSR)", before.sseControl, sseControl},
        {"the x87 control word", before.x87Control, x87Control}};
    for (const auto& part : parts)
        if (part.was != part.is)
            return std::string(part.what) + " changed from " + Hex(part.was) + " to " + Hex(part.is);
    return std::nullopt;
}

void FloatingPointMode::Restore() const {
    std::fesetround(rounding);
    Platform::SetTrappingExceptions(trapping);
#if defined(__x86_64__)
    __builtin_ia32_ldmxcsr(sseControl | (__builtin_ia32_stmxcsr() & MxcsrFlags));
    unsigned short word = static_cast<unsigned short>(x87Control);
    __asm__ volatile("fldcw %0" : : "m"(word));
#endif
}

} // namespace Bench
