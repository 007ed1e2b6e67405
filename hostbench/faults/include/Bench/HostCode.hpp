// Host result codes as a person reads them.
#pragma once

#include <GSRoot/Definitions.hpp>

#include <string>

namespace Bench {

// What the bench host answers when it runs out of memory inside a service (a name it must copy, ...): the
// operation did nothing.
constexpr GSErrCode HostErrOutOfMemory = static_cast<GSErrCode>(0x81060003);

// 0 as "0"; an error (negative) as hex and signed decimal with its name where the bench knows it:
// "0x81060132 = -2130312910 (APIERR_NOTRESERVED)"; any other value in decimal.
std::string FormatHostCode(GSErrCode code);

// The constant's name of a known host code ("APIERR_NAMEINUSE"), or null.
const char* HostCodeName(GSErrCode code);

} // namespace Bench
