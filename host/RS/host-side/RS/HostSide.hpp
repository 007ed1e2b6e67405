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

// Opens the resource image of a file at `path` (UTF-8): a module file, ELF or PE32+ of any platform, that
// carries an image as <RS/RS.hpp> says, or a file that holds a bare resource image (what the resource
// compiler writes). Same results as RSInitModuleImageCache.
GSResModule RSOpenResourceFile(const char* path) noexcept;

// As RSOpenResourceFile. When it refuses the file and `problem` is not null, it writes why into `problem`:
// one line of UTF-8 that names the file and what is wrong with it, NUL-terminated, cut to `capacity` bytes
// at a character's start. For instance:
//   cannot read the resources of "x.apx": no such file
//   cannot read the resources of "x.apx": a 32-bit (PE32) module; the host loads 64-bit (PE32+) ones
//   cannot read the resources of "x.apx": cut short or damaged: its section table lies outside the file
//   cannot read the resources of "x.apx": it has no section .qmr.resources
GSResModule RSOpenResourceFileExplained(const char* path, char* problem, std::size_t capacity) noexcept;

// How many images are open now, whoever opened them (RSInitModuleImageCache, RSOpenResourceFile,
// RSOpenResourceRecords) and not yet removed: what a module that forgets its own leaves behind. Any thread.
std::size_t RSOpenImageCount() noexcept;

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
