// The process-wide set of open resource images, keyed by handle. Each image is a parsed copy that nobody
// changes until it is removed, so views into its records stay valid that long.
#pragma once

#include <RS/ResourceImage.hpp>

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace RS {

class ResourceImageCache {
public:
    static ResourceImageCache& Instance();

    GSResModule Add(std::vector<ImageEntry> entries);
    void Remove(GSResModule module);
    std::size_t Count() const;

    // The whole record, or null when the module or the record is unknown. The record lives until its image
    // is removed.
    const std::vector<std::uint8_t>* Find(GSResModule module, GSResType type, GSResID id,
                                          Int32 language) const;
    const std::vector<std::uint8_t>* FindByName(GSResModule module, GSResType type, const std::string& name,
                                                Int32 language) const;

    // A copy of the record, taken under the lock, for callers that parse it after a concurrent removal
    // may have happened.
    std::optional<std::vector<std::uint8_t>> Copy(GSResModule module, GSResType type, GSResID id,
                                                  Int32 language) const;

    // The host's fault injection: records of `type` and `id` are not found in any image while withheld.
    void Withhold(GSResType type, GSResID id, bool withhold);

private:
    ResourceImageCache() = default;
    bool IsWithheldLocked(GSResType type, GSResID id) const;

    // Call with the lock held.
    template <typename Match>
    const std::vector<std::uint8_t>* FindLocked(GSResModule module, Match match) const;

    mutable std::mutex mutex;
    std::map<GSResModule, std::vector<ImageEntry>> images;
    GSResModule nextHandle = 1;
    std::set<std::pair<GSResType, GSResID>> withheld;
};

} // namespace RS
