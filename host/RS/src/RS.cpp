// The C-style face of the resource manager. Each function catches everything: nothing may cross into the
// module or the host that calls it.

#include <RS/RS.hpp>

#include "ImageLoading.hpp"
#include "Platform.hpp"
#include "ResourceImageCache.hpp"
#include "Utf8.hpp"

#include <GSRoot/UniString.hpp>
#include <RS/HostSide.hpp>
#include <RS/ResourceRecords.hpp>

#include <algorithm>
#include <string_view>

namespace {

// An empty optional, a load that gave no image, becomes InvalidResModule without touching the
// cache. An image that loaded with no entries still gets a handle of its own.
GSResModule Register(std::optional<std::vector<RS::ImageEntry>> entries) {
    return entries ? RS::ResourceImageCache::Instance().Add(std::move(*entries)) : InvalidResModule;
}

// Writes `text` into `buffer` NUL-terminated, cut to `capacity` bytes at the start of a UTF-8 sequence.
// Allocates nothing, so that it may report running out of memory.
void CopyLine(std::string_view text, char* buffer, std::size_t capacity) noexcept {
    // Also keeps `capacity - 1` below from wrapping round at zero; RSOpenResourceFile passes a
    // null buffer with capacity 0 when nobody wants the text.
    if (buffer == nullptr || capacity == 0) {
        return;
    }
    // One byte is kept for the NUL. When the whole text fits, length equals text.size() and the
    // loop below is skipped, so text[length] is never read past the end.
    std::size_t length = std::min(text.size(), capacity - 1);
    // Bytes of the form 10xxxxxx continue a sequence, so the cut moves back until the first byte
    // left out starts one. With "aé" (61 C3 A9) and capacity 3, length starts at 2, text[2] is A9,
    // length drops to 1, and "a" is written.
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        --length;
    }
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length), buffer);
    buffer[length] = '\0';
}

// Hands out a pointer into the cache's own record, not a copy, so the caller must not free it or
// use it after the image is removed. On false both outputs keep their old values. An empty record
// is still a success, with size 0, and its data pointer may be null.
bool HandOut(const std::vector<std::uint8_t>* record, const void** data, std::size_t* size) {
    if (record == nullptr) {
        return false;
    }
    *data = record->data();
    *size = record->size();
    return true;
}

} // namespace

// Each successful call adds a new image under a new handle, even for the same instance, so each
// handle needs its own RSRemoveModuleImageCache.
GSResModule RSInitModuleImageCache(GSInstance instance) noexcept {
    try {
        return Register(RS::LoadModuleImage(instance));
    } catch (...) {
        return InvalidResModule;
    }
}

void RSRemoveModuleImageCache(GSResModule module) noexcept {
    try {
        RS::ResourceImageCache::Instance().Remove(module);
    } catch (...) {
        // Removing only frees memory; a failure there leaves nothing to report.
    }
}

// Returns the length in UTF-16 units without the NUL, or -1 with the buffer untouched. A path that
// does not fit is refused, never cut.
Int32 RSGetModuleFilePath(GSInstance instance, char16_t* buffer, Int32 capacity) noexcept {
    try {
        const auto path = RS::Platform::ModuleFilePath(instance);
        const auto utf16 = path ? RS::Utf8ToUtf16(*path) : std::nullopt;
        // The sign of `capacity` is tested before the cast, which would turn a negative value into
        // a huge one. The >= leaves room for the NUL: a path of 10 units needs a capacity of 11.
        if (!utf16 || buffer == nullptr || capacity <= 0 ||
            utf16->size() >= static_cast<std::size_t>(capacity)) {
            return -1;
        }
        std::copy(utf16->begin(), utf16->end(), buffer);
        buffer[utf16->size()] = u'\0';
        return static_cast<Int32>(utf16->size());
    } catch (...) {
        return -1;
    }
}

bool RSGetResource(GSResModule module, GSResType type, GSResID id, Int32 language, const void** data,
                   std::size_t* size) noexcept {
    if (data == nullptr || size == nullptr) {
        return false;
    }
    try {
        return HandOut(RS::ResourceImageCache::Instance().Find(module, type, id, language), data, size);
    } catch (...) {
        return false;
    }
}

bool RSGetResourceByName(GSResModule module, GSResType type, const char* name, Int32 language,
                         const void** data, std::size_t* size) noexcept {
    // Unnamed records are stored under the empty name; asking for it must not find them.
    if (name == nullptr || name[0] == '\0' || data == nullptr || size == nullptr) {
        return false;
    }
    try {
        return HandOut(RS::ResourceImageCache::Instance().FindByName(module, type, name, language), data,
                       size);
    } catch (...) {
        return false;
    }
}

// The index counts from 1: in a list of three strings, 3 gives the last and 4 is refused. A
// missing or withheld list and one that does not parse all end in false, before `string` is
// assigned.
bool RSGetIndString_ParamAdapter(GS::UniString* string, GSResID listId, Int32 index,
                                 GSResModule module) noexcept {
    if (string == nullptr || index < 1) {
        return false;
    }
    try {
        // A copy, because the list is parsed after the lock is released and the image may go meanwhile.
        const auto record =
            RS::ResourceImageCache::Instance().Copy(module, RS::StringListType, listId, ResourceLanguage);
        const auto strings =
            record ? RS::ParseStringListResource(record->data(), record->size()) : std::nullopt;
        if (!strings || static_cast<std::size_t>(index) > strings->size()) {
            return false;
        }
        const std::string& text = (*strings)[static_cast<std::size_t>(index - 1)];
        *string = GS::UniString::FromUtf8(text.data(), text.size());
        return true;
    } catch (...) {
        return false;
    }
}

// Takes no module: the pair of type and id is withheld in every open image, and in those opened
// later, until a call with `withheld` false.
void RSWithholdResource(GSResType type, GSResID id, bool withheld) noexcept {
    try {
        RS::ResourceImageCache::Instance().Withhold(type, id, withheld);
    } catch (...) {
        // Out of memory: nothing is withheld.
    }
}

std::size_t RSOpenImageCount() noexcept {
    return RS::ResourceImageCache::Instance().Count();
}

GSResModule RSOpenResourceFile(const char* path) noexcept {
    return RSOpenResourceFileExplained(path, nullptr, 0);
}

// Writes to `problem` only when it returns InvalidResModule; on success the buffer keeps what it
// held, so the caller must judge by the handle.
GSResModule RSOpenResourceFileExplained(const char* path, char* problem, std::size_t capacity) noexcept {
    if (path == nullptr) {
        CopyLine("cannot read the resources of a file: no path given", problem, capacity);
        return InvalidResModule;
    }
    try {
        auto image = RS::LoadImageFile(path);
        if (!image) {
            CopyLine("cannot read the resources of \"" + std::string(path) + "\": " + image.Problem(),
                     problem, capacity);
            return InvalidResModule;
        }
        // Added directly rather than through Register, because this loader's result carries a
        // reason for refusal, which has been reported above.
        return RS::ResourceImageCache::Instance().Add(std::move(*image));
    } catch (...) {
        // Building the message with the path in it can itself run out of memory and land here, so
        // this text is a plain literal.
        CopyLine("cannot read the resources: out of memory", problem, capacity);
        return InvalidResModule;
    }
}

GSResModule RSOpenResourceRecords(const RSRecord* records, std::size_t count) noexcept {
    try {
        return Register(RS::LoadImageRecords(records, count));
    } catch (...) {
        return InvalidResModule;
    }
}
