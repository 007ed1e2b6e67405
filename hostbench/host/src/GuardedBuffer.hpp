// A buffer the host hands the module (the entry table, the description record, a palette message's result
// byte) with guard bytes on both sides: whatever the module writes before or past the buffer lands in them,
// and the host sees it after the call, in a debug build as well as under a sanitizer. The buffer sits at a
// 16-byte boundary, so that a wider write than the buffer's own is no misaligned one besides.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace Bench {

template <class T>
class GuardedBuffer {
public:
    static constexpr std::size_t GuardBytes = 64;
    static constexpr unsigned char GuardByte = 0xA7;

    GuardedBuffer() {
        before.fill(GuardByte);
        after.fill(GuardByte);
    }
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    T& Value() { return value; }
    const T& Value() const { return value; }

    // Nothing when both guards are whole; else what was written where, for a violation: "wrote 3 bytes past
    // the result byte (1 byte)".
    std::optional<std::string> Overrun(const std::string& buffer) const {
        std::size_t firstBefore = GuardBytes;
        for (std::size_t i = 0; i < GuardBytes; ++i)
            if (before[i] != GuardByte) {
                firstBefore = i;
                break;
            }
        std::size_t lastAfter = 0;
        for (std::size_t i = 0; i < GuardBytes; ++i)
            if (after[i] != GuardByte)
                lastAfter = i + 1;
        const std::string size = std::to_string(sizeof(T)) + (sizeof(T) == 1 ? " byte" : " bytes");
        if (firstBefore < GuardBytes)
            return "wrote " + std::to_string(GuardBytes - firstBefore) + " bytes before " + buffer + " (" +
                   size + ")";
        if (lastAfter > 0)
            return "wrote " + std::to_string(lastAfter) + (lastAfter == 1 ? " byte" : " bytes") + " past " +
                   buffer + " (" + size + ")";
        return std::nullopt;
    }

private:
    alignas(16) std::array<unsigned char, GuardBytes> before;
    T value{};
    std::array<unsigned char, GuardBytes> after;
};

} // namespace Bench
