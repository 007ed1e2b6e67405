// Basic types of the host's base library. Every host interface (GSRoot, RS, DG, ACAPI) speaks in these.
#pragma once

#include <cstddef>
#include <cstdint>

using Int8 = std::int8_t;
using UInt8 = std::uint8_t;
using Int16 = std::int16_t;
using UInt16 = std::uint16_t;
using Int32 = std::int32_t;
using UInt32 = std::uint32_t;
using Int64 = std::int64_t;
using UInt64 = std::uint64_t;

// A host result: 0 for success, a negative 32-bit code (top bit set) for a failure.
using GSErrCode = Int32;
constexpr GSErrCode NoError = 0;

// A flag word as the host passes it.
using GSFlags = UInt32;

// Handle of a module's resource image (RS). -1 marks "none".
using GSResModule = Int64;
constexpr GSResModule InvalidResModule = -1;

// Resource identifier and four-character resource type tag ('STRS', 'GSDG', ...).
using GSResID = Int16;
using GSResType = UInt32;

// The resource language every resource of an add-on is stored under.
constexpr Int32 ResourceLanguage = 1033;

// Builds a type tag from its four characters in reading order: GSResTypeTag("STRS").
constexpr GSResType GSResTypeTag(const char (&tag)[5]) {
    return (static_cast<GSResType>(static_cast<UInt8>(tag[0])) << 24) |
           (static_cast<GSResType>(static_cast<UInt8>(tag[1])) << 16) |
           (static_cast<GSResType>(static_cast<UInt8>(tag[2])) << 8) |
           static_cast<GSResType>(static_cast<UInt8>(tag[3]));
}

// A module's instance handle: any address inside the loaded module (the module passes one of its own
// functions). The base library and the resource manager find the module's file and load address from it.
using GSInstance = const void*;
