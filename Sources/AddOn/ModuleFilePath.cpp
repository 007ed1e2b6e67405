#include "ModuleFilePath.hpp"

#include <GSRoot/UniString.hpp>
#include <RS/RS.hpp>

void ModuleFilePath::Take(GSInstance instance) {
    utf8[0] = '\0';
    char16_t utf16[MaxLength + 1] = {};
    if (RSGetModuleFilePath(instance, utf16, MaxLength + 1) < 0)
        return;
    // Taken while the module is being loaded: running out of memory here leaves the path empty rather than
    // failing the load.
    try {
        GS::UniString(utf16).CopyUtf8(utf8, sizeof utf8);
    } catch (...) {
        utf8[0] = '\0';
    }
}
