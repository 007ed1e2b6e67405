/*
 * Wraps a PNG file in a record with a leading byte count, and unwraps it again. Both directions
 * compare the eight signature bytes and look no further into the PNG.
 */
#include "ByteReader.hpp"
#include "RecordWriter.hpp"

#include <RS/ResourceRecords.hpp>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace RS {

namespace {

constexpr std::array<std::uint8_t, 8> PngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool StartsWithPngSignature(const std::uint8_t* bytes, std::size_t size) {
    // The size is tested first, so std::equal never reads past a short or empty input.
    return size >= PngSignature.size() && std::equal(PngSignature.begin(), PngSignature.end(), bytes);
}

} // namespace

std::vector<std::uint8_t> WriteIconResource(const std::vector<std::uint8_t>& png) {
    if (!StartsWithPngSignature(png.data(), png.size())) {
        throw std::invalid_argument("icon data is not a PNG file");
    }
    RecordWriter writer;
    writer.Bytes(png);
    return writer.Finish();
}

std::optional<std::vector<std::uint8_t>> ParseIconResource(const void* data, std::size_t size) {
    if (!OpenRecordBody(data, size)) {
        return std::nullopt;
    }
    // The PNG starts behind the 4-byte count: a record of 104 bytes carries 100 bytes of PNG.
    const auto* png = static_cast<const std::uint8_t*>(data) + 4;
    if (!StartsWithPngSignature(png, size - 4)) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(png, png + (size - 4));
}

} // namespace RS
