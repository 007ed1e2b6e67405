/*
 * Keeps the open images in one shared instance, keyed by handle, together with a set of withheld
 * type and id pairs that belongs to no single image. Add issues the handle that the lookups and
 * Remove take. One mutex guards all of this: the helpers ending in Locked expect the caller to
 * hold it already, and the other methods that touch this state take it themselves.
 */
#include "ResourceImageCache.hpp"

#include <algorithm>

namespace RS {

namespace {

auto MatchById(GSResType type, GSResID id, Int32 language) {
    return [=](const ImageEntry& entry) {
        return entry.type == type && entry.id == id && entry.language == language;
    };
}

} // namespace

ResourceImageCache& ResourceImageCache::Instance() {
    static ResourceImageCache cache;
    return cache;
}

GSResModule ResourceImageCache::Add(std::vector<ImageEntry> entries) {
    std::lock_guard lock(mutex);
    // Counting up under the lock gives concurrent callers different handles, and a removed image's
    // number does not go to the next one added.
    const GSResModule handle = nextHandle++;
    images.emplace(handle, std::move(entries));
    return handle;
}

void ResourceImageCache::Remove(GSResModule module) {
    std::lock_guard lock(mutex);
    images.erase(module);
}

std::size_t ResourceImageCache::Count() const {
    std::lock_guard lock(mutex);
    return images.size();
}

template <typename Match>
const std::vector<std::uint8_t>* ResourceImageCache::FindLocked(GSResModule module, Match match) const {
    const auto image = images.find(module);
    if (image == images.end()) {
        return nullptr;
    }
    // Entries are searched in their stored order, so the first wins when several match.
    const auto entry = std::find_if(image->second.begin(), image->second.end(), match);
    return entry == image->second.end() ? nullptr : &entry->record;
}

// Not counted: one call with false lifts the withholding, however often it was set. The records
// stay in their images and are found again afterwards.
void ResourceImageCache::Withhold(GSResType type, GSResID id, bool withhold) {
    std::lock_guard lock(mutex);
    if (withhold)
        withheld.emplace(type, id);
    else
        withheld.erase({type, id});
}

bool ResourceImageCache::IsWithheldLocked(GSResType type, GSResID id) const {
    return withheld.contains({type, id});
}

// The lock ends on return, but the pointer still leads into the cached image, so it must not be
// used once that image is removed. Copy is for callers that cannot rule this out.
const std::vector<std::uint8_t>* ResourceImageCache::Find(GSResModule module, GSResType type, GSResID id,
                                                          Int32 language) const {
    std::lock_guard lock(mutex);
    if (IsWithheldLocked(type, id))
        return nullptr;
    return FindLocked(module, MatchById(type, id, language));
}

const std::vector<std::uint8_t>* ResourceImageCache::FindByName(GSResModule module, GSResType type,
                                                                const std::string& name,
                                                                Int32 language) const {
    std::lock_guard lock(mutex);
    return FindLocked(module, [&](const ImageEntry& entry) {
        return entry.type == type && entry.name == name && entry.language == language;
    });
}

std::optional<std::vector<std::uint8_t>> ResourceImageCache::Copy(GSResModule module, GSResType type,
                                                                  GSResID id, Int32 language) const {
    std::lock_guard lock(mutex);
    if (IsWithheldLocked(type, id))
        return std::nullopt;
    const std::vector<std::uint8_t>* record = FindLocked(module, MatchById(type, id, language));
    // The record is copied while the lock is still held, so a Remove on another thread cannot free
    // it halfway.
    return record == nullptr ? std::nullopt : std::optional(*record);
}

} // namespace RS
