// The host's resource manager.
//
// A module carries its resources (string lists, alerts, dialogs, its identity, icons) in a resource image,
// the way the platform's modules carry data: an ELF module in a non-allocated section named ".qmr.resources",
// added to the module file after linking; a Windows DLL as its resource "QMRRESOURCES" of type RCDATA. RS
// opens that image once and hands out read-only views of the records inside it.
//
// Threads: every function may be called from any thread; RS serialises them with one lock of its own.
//
// Ownership: an image belongs to RS from the moment it is opened until RSRemoveModuleImageCache. The views
// RSGetResource and RSGetResourceByName return point into RS's own copy of the image and stay valid until
// that image is removed; nobody frees them. Whatever the caller passes in (paths, records, buffers) is read
// during the call only and never kept.
//
// Failures: no function throws or lets an exception escape. Opening returns InvalidResModule (-1) when the
// file cannot be read, holds no resource image, or the image is truncated or corrupt; lookups return false
// and leave their outputs untouched when the module, the resource or the index is unknown.
//
// A record is always returned whole, as stored: its 32-bit little-endian count of the bytes that follow,
// then those bytes. <RS/ResourceRecords.hpp> parses and writes the record formats.
//
// These are the calls a module makes. What only the host calls (opening images of files and of records,
// withholding a resource) is in <RS/HostSide.hpp>, which a module's build does not see.
#pragma once

#include <GSRoot/Definitions.hpp>

#include <cstddef>

namespace GS {
class UniString;
}

// Opens the resource image of the module that contains the address `instance` (the module passes the
// address of one of its own functions). RS finds the loaded module from the address and keeps a copy of the
// image it carries: an ELF module's section, read from the module's file; a Windows module's resource,
// found through the module's handle.
// Returns a handle > 0, never reused within the process, or InvalidResModule when the address lies in no
// loaded module, the module carries no image, or the file, the section or the image is truncated or corrupt.
GSResModule RSInitModuleImageCache(GSInstance instance) noexcept;

// Closes an image and releases its copy; every view into it becomes invalid. An unknown handle or
// InvalidResModule does nothing.
void RSRemoveModuleImageCache(GSResModule module) noexcept;

// Writes the file path of the module that contains `instance` into `buffer` as UTF-16, NUL-terminated.
// Returns the path's length in code units (without the NUL), or -1 when the module cannot be found, the path
// is not valid UTF-8, or the path and its NUL do not fit into `capacity` code units (the buffer is then
// left untouched).
Int32 RSGetModuleFilePath(GSInstance instance, char16_t* buffer, Int32 capacity) noexcept;

// Finds the record of `type`, `id` and `language`. When several records share these (the resolutions of one
// icon), the first one the image lists is returned. On success *data and *size describe the whole record;
// on failure (unknown module or no such record, or a null output) they are left untouched.
bool RSGetResource(GSResModule module, GSResType type, GSResID id, Int32 language, const void** data,
                   std::size_t* size) noexcept;

// Finds the record of `type` and `language` stored under `name` (for instance the icon groups "I10001&96"
// and "I10001&192"). Names compare byte for byte. Same results as RSGetResource.
bool RSGetResourceByName(GSResModule module, GSResType type, const char* name, Int32 language,
                         const void** data, std::size_t* size) noexcept;

// Reads string `index` (counted from 1) of the "STRS" list `listId`, language ResourceLanguage, into
// *string. Returns false and leaves *string alone when the module, the list or the string is missing, the
// index is out of range, the record is malformed, or `string` is null.
bool RSGetIndString_ParamAdapter(GS::UniString* string, GSResID listId, Int32 index,
                                 GSResModule module) noexcept;
