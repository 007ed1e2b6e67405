/*
 * Maps a running module to a profile name and that name back to a profile, so that the name can
 * travel between processes as plain text. Both functions must use the same spelling.
 */
#include "Profile.hpp"

#include "QuillmereProfile.hpp"

namespace Validate {

std::string ProfileNameOf(const Bench::Host& host) {
    return IsQuillmere(host) ? "Quillmere" : "";
}

std::unique_ptr<Profile> ProfileNamed(const std::string& name) {
    if (name == "Quillmere")
        return MakeQuillmereProfile();
    return nullptr;
}

// The pointers are borrowed: the checks must outlive their use.
std::vector<StepCheck*> Pointers(const std::vector<std::unique_ptr<StepCheck>>& checks) {
    std::vector<StepCheck*> pointers;
    pointers.reserve(checks.size());
    for (const auto& check : checks)
        pointers.push_back(check.get());
    return pointers;
}

} // namespace Validate
