/*
 * Turns host codes into text for messages, adding a name to the negative codes that have one here.
 */
#include <Bench/HostCode.hpp>

#include <ACAPI/ACAPI.hpp>

#include <cstdio>

namespace Bench {

// Returns null for a code without a name, so callers must test the result before using it as text.
const char* HostCodeName(GSErrCode code) {
    switch (code) {
    case APIERR_NOTHANDEDOVER:
        return "APIERR_NOTHANDEDOVER";
    case APIERR_NAMEINUSE:
        return "APIERR_NAMEINUSE";
    case APIERR_NOTRESERVED:
        return "APIERR_NOTRESERVED";
    case APIERR_MISSINGSERVICE:
        return "APIERR_MISSINGSERVICE";
    case APIERR_BADINDEX:
        return "APIERR_BADINDEX";
    case APIERR_BADPARS:
        return "APIERR_BADPARS";
    case HostErrOutOfMemory:
        return "out of memory";
    default:
        return nullptr;
    }
}

std::string FormatHostCode(GSErrCode code) {
    if (code >= 0)
        return std::to_string(code);
    char text[48];
    // Gives, for example, "0x81060387 = -2130312313", at most 24 characters, so the buffer is
    // large enough.
    std::snprintf(text, sizeof text, "0x%08X = %d", static_cast<unsigned>(code), static_cast<int>(code));
    std::string formatted = text;
    if (const char* name = HostCodeName(code))
        formatted += std::string(" (") + name + ")";
    return formatted;
}

} // namespace Bench
