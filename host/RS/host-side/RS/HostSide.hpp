// The resource manager's host side: what the host (and the bench and the tests that stand in for it) calls
// and a module never does. A module reaches its resources only through <RS/RS.hpp>; this header lies in an
// include folder that the module's build is not given.
//
// Threads, ownership and failures are as <RS/RS.hpp> says for every function of RS.
#pragma once

#include <RS/RS.hpp>

#include <cstddef>

// Makes every lookup of the record of `type` and `id` fail (RSGetResource, RSGetIndString_ParamAdapter), in
// every image, as when the module's file lacks it, until it is withheld no more; the toolkit then gives the
// module what it gives for a missing resource. Any thread; never throws (a failed allocation withholds
// nothing).
void RSWithholdResource(GSResType type, GSResID id, bool withheld) noexcept;

// Opens the resource image of a file: a module file that carries the ".qmr.resources" section, or a file
// that holds a bare resource image (what the resource compiler writes). Same results as
// RSInitModuleImageCache.
GSResModule RSOpenResourceFile(const char* path) noexcept;

// One record of an image built in memory.
struct RSRecord {
    GSResType type;
    GSResID id;
    Int32 language;
    const char* name; // may be null: the record has no name
    const void* data; // the whole record, its 32-bit byte count included
    std::size_t size; // bytes at data
};

// Opens an image made of `count` records; RS copies all of them, so the caller may free them on return.
// Returns InvalidResModule when a record is null or its byte count does not match its size, or when two
// records share type, id, language and name.
GSResModule RSOpenResourceRecords(const RSRecord* records, std::size_t count) noexcept;
