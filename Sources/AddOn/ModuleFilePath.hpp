// The module file's path, taken when the module is loaded, for the line the module writes when the host
// unloads it without releasing it.
#pragma once

#include <GSRoot/Definitions.hpp>

class ModuleFilePath {
public:
    // Takes the path of the module that holds `instance`; empty when the resource manager cannot tell it.
    void Take(GSInstance instance);

    // NUL-terminated UTF-8, ready for the debug log: converted at load, so that unloading needs no memory.
    const char* Utf8() const { return utf8; }

private:
    static constexpr Int32 MaxLength = 260; // UTF-16 code units, without the NUL

    // Three bytes per code unit always suffice: a surrogate pair, two units, takes four.
    char utf8[MaxLength * 3 + 1] = {};
};
