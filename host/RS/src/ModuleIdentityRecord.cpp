/*
 * Stores a module identity as two 32-bit numbers behind the record's byte count, 12 bytes in all,
 * and reads them back in the same order.
 */
#include "ByteReader.hpp"
#include "RecordWriter.hpp"

#include <RS/ResourceRecords.hpp>

namespace RS {

std::vector<std::uint8_t> WriteModuleIdentityResource(const ModuleIdentity& identity) {
    RecordWriter writer;
    writer.U32(identity.developerId);
    writer.U32(identity.localId);
    return writer.Finish();
}

std::optional<ModuleIdentity> ParseModuleIdentityResource(const void* data, std::size_t size) {
    auto body = OpenRecordBody(data, size);
    if (!body) {
        return std::nullopt;
    }
    const auto developerId = body->U32();
    const auto localId = body->U32();
    // Leftover bytes are refused as well as missing ones, so the body must be exactly 8 bytes.
    if (!developerId || !localId || !body->AtEnd()) {
        return std::nullopt;
    }
    return ModuleIdentity{*developerId, *localId};
}

} // namespace RS
