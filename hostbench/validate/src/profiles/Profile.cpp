#include "Profile.hpp"

#include "QuillmereProfile.hpp"

namespace Validate {

std::unique_ptr<Profile> FindProfile(const Bench::Host& host) {
    if (IsQuillmere(host))
        return MakeQuillmereProfile();
    return nullptr;
}

std::vector<StepCheck*> Pointers(const std::vector<std::unique_ptr<StepCheck>>& checks) {
    std::vector<StepCheck*> pointers;
    pointers.reserve(checks.size());
    for (const auto& check : checks)
        pointers.push_back(check.get());
    return pointers;
}

} // namespace Validate
